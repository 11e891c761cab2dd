#include "widgets/HoverPreview.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <thread>

HoverPreview::HoverPreview(Reader reader, Show show, PointerInside pointerInside,
                           QObject* parent)
    : QObject(parent)
    , m_reader(std::move(reader))
    , m_show(std::move(show))
    , m_pointerInside(std::move(pointerInside)) {
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(220);
    connect(&m_hoverTimer, &QTimer::timeout, this, &HoverPreview::start);
    m_cycleTimer.setInterval(100);
    connect(&m_cycleTimer, &QTimer::timeout, this, &HoverPreview::advance);
}

void HoverPreview::setSource(const QString& path, const QPixmap& still) {
    m_path = path;
    m_still = still;
    stop();
    m_frames.clear();
    m_loaded = false;
    // A read still running belongs to the old source: its reel is dropped.
    m_reading = false;
    ++m_source;
}

void HoverPreview::entered() {
    if (m_path.isEmpty())
        return;
    if (!m_loaded) {
        m_hoverTimer.start();
    } else if (!m_frames.isEmpty()) {
        // The still stays until the first tick.
        m_index = 0;
        m_cycleTimer.start();
    }
}

void HoverPreview::left() {
    stop();
}

void HoverPreview::start() {
    if (m_path.isEmpty() || !m_pointerInside())
        return;
    if (m_loaded) {
        if (!m_frames.isEmpty()) {
            showFrame(0);
            m_cycleTimer.start();
        }
        return;
    }
    // One read at a time; a hover during it waits for its reel.
    if (m_reading)
        return;
    m_reading = true;
    // The worker only reads and decodes; pixmaps are made on the GUI thread,
    // and a player gone by then drops the result.
    auto read = [player = QPointer<HoverPreview>(this), reader = m_reader, path = m_path,
                 generation = m_hoverGeneration, source = m_source] {
        const QList<QImage> images = reader(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [player, images, generation, source] {
                if (!player || player->m_source != source)
                    return;
                QList<QPixmap> frames;
                for (const QImage& image : images)
                    frames.append(QPixmap::fromImage(image));
                player->apply(generation, frames);
            },
            Qt::QueuedConnection);
    };
    if (m_pool)
        m_pool->start(read);
    else
        std::thread(read).detach();
}

void HoverPreview::apply(int generation, const QList<QPixmap>& frames) {
    m_reading = false;
    m_loaded = true;
    m_frames = frames;
    if (frames.isEmpty())
        return;
    if (generation == m_hoverGeneration || m_pointerInside()) {
        showFrame(0);
        m_cycleTimer.start();
    }
}

void HoverPreview::advance() {
    if (m_frames.isEmpty())
        return;
    showFrame((m_index + 1) % int(m_frames.size()));
}

void HoverPreview::showFrame(int index) {
    m_index = index;
    m_showingReel = true;
    m_show(m_frames.at(index));
}

void HoverPreview::stop() {
    m_hoverTimer.stop();
    m_cycleTimer.stop();
    ++m_hoverGeneration;
    m_index = 0;
    // A tile without a still shows its empty face again once a reel played.
    if (m_showingReel || !m_still.isNull())
        m_show(m_still);
    m_showingReel = false;
}
