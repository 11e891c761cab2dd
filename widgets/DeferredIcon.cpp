#include "widgets/DeferredIcon.h"

#include "model/ImageReading.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>

#include <functional>
#include <optional>
#include <utility>

namespace {

class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(QString fileName)
        : m_fileName(std::move(fileName)) {}
    explicit DeferredIconEngine(std::function<QIcon()> make)
        : m_make(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override {
        icon().addFile(fileName, size, mode, state);
    }
    // Asked by buttons while they are laid out: answered without reading.
    bool isNull() override {
        return m_icon ? m_icon->isNull() : !m_make && !QFile::exists(m_fileName);
    }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon& icon() {
        if (!m_icon)
            m_icon.emplace(m_make ? m_make() : loadedIcon(m_fileName));
        return *m_icon;
    }

    // A file is read and parsed once a run: every icon of it shares the one
    // read and its drawn pixmaps. Held to the end of the run, never freed
    // after the application.
    static QIcon loadedIcon(const QString& fileName) {
        static auto* loaded = new QHash<QString, QIcon>;
        const auto found = loaded->constFind(fileName);
        if (found != loaded->cend())
            return *found;
        return *loaded->insert(fileName, iconOf(fileName));
    }

    // A PNG goes to Qt's own reader, as readAsPng says why; a file that only
    // bears the name is read as Qt reads any other.
    static QIcon iconOf(const QString& fileName) {
        if (fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            QImageReader reader(fileName);
            readAsPng(reader);
            if (const QImage image = reader.read(); !image.isNull()) {
                QIcon icon;
                icon.addPixmap(QPixmap::fromImage(image));
                return icon;
            }
        }
        return QIcon(fileName);
    }

    QString m_fileName;
    std::function<QIcon()> m_make;
    std::optional<QIcon> m_icon;
};

} // namespace

QIcon deferredIcon(const QString& fileName) {
    return QIcon(new DeferredIconEngine(fileName));
}

QIcon deferredIcon(std::function<QIcon()> make) {
    return QIcon(new DeferredIconEngine(std::move(make)));
}
