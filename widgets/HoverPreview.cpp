#include "widgets/HoverPreview.h"

#include <QCoreApplication>
#include <QPointer>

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
            m_index = 0;
            m_show(m_frames.first());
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
    std::thread([player = QPointer<HoverPreview>(this), reader = m_reader, path = m_path,
                 generation = m_generation, source = m_source] {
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
    }).detach();
}

void HoverPreview::apply(int generation, const QList<QPixmap>& frames) {
    m_reading = false;
    m_loaded = true;
    m_frames = frames;
    if (frames.isEmpty())
        return;
    if (generation == m_generation || m_pointerInside()) {
        m_index = 0;
        m_show(frames.first());
        m_cycleTimer.start();
    }
}

void HoverPreview::advance() {
    if (m_frames.isEmpty())
        return;
    m_index = (m_index + 1) % int(m_frames.size());
    m_show(m_frames.at(m_index));
}

void HoverPreview::stop() {
    m_hoverTimer.stop();
    m_cycleTimer.stop();
    ++m_generation;
    m_index = 0;
    if (!m_still.isNull())
        m_show(m_still);
}
