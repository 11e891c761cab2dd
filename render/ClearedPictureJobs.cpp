/*
 * Clears small pictures on the spot and hands larger ones to a pool thread, whose result comes
 * back through the application's event loop as the cleared signal. m_running holds the keys still
 * in flight, so repeated calls for one pixmap start a single job.
 */
#include "render/ClearedPictureJobs.h"

#include "model/Image.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

ClearedPictureJobs::ClearedPictureJobs(QThreadPool* pool) : m_pool(pool) {}

ClearedPictureJobs& ClearedPictureJobs::shared() {
    static ClearedPictureJobs jobs(QThreadPool::globalInstance());
    return jobs;
}

bool ClearedPictureJobs::ensureCleared(Image& image) {
    if (!image.clearedPixmap.isNull())
        return true;
    if (image.pixmap.isNull())
        return false;
    if (qint64(image.pixmap.width()) * image.pixmap.height() <= kInlinePixels)
        return image.ensureClearPixmap();
    const qint64 key = image.pixmap.cacheKey();
    if (!m_running.insert(key).second)
        return false;
    // The worker may outlast this object, so the queued call tests the pointer before touching
    // m_running.
    QPointer<ClearedPictureJobs> jobs(this);
    const QImage picture = image.pixmap.toImage();
    m_pool->start([jobs, key, picture] {
        const QImage cleared = Image::clearedPicture(picture);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [jobs, key, cleared] {
                if (!jobs)
                    return;
                jobs->m_running.erase(key);
                emit jobs->cleared(key, cleared);
            },
            Qt::QueuedConnection);
    });
    return false;
}
