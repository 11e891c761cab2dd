#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QToolButton>

#include <functional>

class HoverPreview;
class QThreadPool;

// The icon of a recent-scene tile: the picture cropped into a rounded
// 140 by 76 thumbnail, grey without a picture.
QPixmap makeSceneTileIcon(const QPixmap& source);

// A recent scene of the start-up dialog: its cover and name; resting the
// mouse on it plays the project's preview reel.
class StartupLabel : public QToolButton {
    Q_OBJECT

public:
    // Reads up to `count` preview frames of a project; runs off the GUI thread.
    using ReelReader = std::function<QList<QImage>(const QString& path, int count)>;

    StartupLabel(const QString& name, QWidget* parent, int index);

    QString sceneName() const { return m_name; }
    void setCover(const QPixmap& cover);
    void setProjectPath(const QString& path);
    QString projectPath() const { return m_projectPath; }
    // Where reels are read, once the dialog gives its pool.
    void setReelPool(QThreadPool* pool);
    // The preview-reel reader of the project files unless a test gives another.
    void setReelReader(ReelReader reader);
    HoverPreview& preview() const { return *m_preview; }

    const int index;
    QPixmap cover;

signals:
    void wasClicked(int index);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_name;
    QString m_projectPath;
    bool m_pointerInside = false;
    HoverPreview* m_preview = nullptr;
};
