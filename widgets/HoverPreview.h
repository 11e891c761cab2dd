#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QTimer>

#include <functional>

class QThreadPool;

// Pictures played where the pointer rests: after a short wait the reel is
// read once off the GUI thread, then cycled until the pointer leaves, when
// the still picture comes back. A reel that arrives after its hover ended is
// kept for the next one.
class HoverPreview : public QObject {
    Q_OBJECT

public:
    using Reader = std::function<QList<QImage>(const QString& path)>;
    using Show = std::function<void(const QPixmap&)>;
    using PointerInside = std::function<bool()>;

    HoverPreview(Reader reader, Show show, PointerInside pointerInside, QObject* parent);

    // The file the reel is read from (empty: no reel) and the still picture;
    // forgets a reel read before.
    void setSource(const QString& path, const QPixmap& still);
    void setReader(Reader reader) { m_reader = std::move(reader); }
    // Reads run in the pool when given (its owner waits for them before it
    // goes), else on a thread of their own.
    void setPool(QThreadPool* pool) { m_pool = pool; }
    void setHoverDelay(int milliseconds) { m_hoverTimer.setInterval(milliseconds); }
    void entered();
    void left();

    bool loaded() const { return m_loaded; }
    int count() const { return int(m_frames.size()); }
    bool cycling() const { return m_cycleTimer.isActive(); }
    bool waiting() const { return m_hoverTimer.isActive(); }
    bool reading() const { return m_reading; }
    // The reel read for the hover of that generation.
    void apply(int generation, const QList<QPixmap>& frames);

private:
    void start();
    void stop();
    void advance();
    void showFrame(int index);

    Reader m_reader;
    Show m_show;
    PointerInside m_pointerInside;
    QString m_path;
    QPixmap m_still;
    QList<QPixmap> m_frames;
    int m_index = 0;
    int m_hoverGeneration = 0;
    int m_source = 0;
    bool m_loaded = false;
    bool m_reading = false;
    bool m_showingReel = false;
    QThreadPool* m_pool = nullptr;
    QTimer m_hoverTimer;
    QTimer m_cycleTimer;
};
