#pragma once

#include <QImage>
#include <QObject>

#include <set>

class Image;
class QThreadPool;

// Clears the background of large pictures on a worker thread, so the canvas
// keeps painting while a big clear runs; the picture shows once it arrives.
// Keyed by the pixmap, so one clear serves every viewer that shows it.
class ClearedPictureJobs : public QObject {
    Q_OBJECT
public:
    // Below this many pixels a clear on the spot costs less than a repaint.
    static constexpr qint64 kInlinePixels = 1'000'000;

    explicit ClearedPictureJobs(QThreadPool* pool);
    static ClearedPictureJobs& shared();

    // True when image holds its cleared pixmap now; otherwise its clear runs
    // on a worker and `cleared` brings it.
    bool ensureCleared(Image& image);
    bool running(qint64 pixmapKey) const { return m_running.count(pixmapKey) > 0; }

signals:
    // The clear of the pixmap with this cache key, for Image::adoptClearedPicture.
    void cleared(qint64 pixmapKey, const QImage& picture);

private:
    QThreadPool* m_pool;
    std::set<qint64> m_running;
};
