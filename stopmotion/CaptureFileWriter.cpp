/*
 * Encodes queued pictures to JPEG on a single worker thread and answers for them from memory until
 * their files are written. write enters the picture under its path and starts a task, the task
 * scales and encodes it, and finished removes the entry and notes the outcome. announceOutcomes
 * then emits the signals on the GUI thread. The pending, fitted and outcome containers are shared
 * by both threads and used only under m_mutex.
 */
#include "stopmotion/CaptureFileWriter.h"

#include "devices/JpegTurbo.h"

#include <QMutexLocker>
#include <QSaveFile>

namespace {

// QSaveFile writes to a temporary file and puts it in place on commit. Cancelling after a failed
// encode leaves an earlier file at that path as it was.
bool writeBestJpeg(const QImage& picture, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!picture.save(&file, "jpg", 100)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The picture as a pixmap holds it, so that the GUI thread takes it over
// without converting it: RGB32 when opaque, else premultiplied.
QImage pixmapReady(const QImage& picture) {
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    // An alpha channel does not mean that anything is see-through. The first pixel with an alpha
    // below 255 settles it; if none is found, the picture counts as opaque.
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return argb.convertToFormat(QImage::Format_RGB32);
}

// Every writer there is, for finishEveryWrite. GUI thread only.
QList<CaptureFileWriter*>& writers() {
    static QList<CaptureFileWriter*> all;
    return all;
}

} // namespace

CaptureFileWriter::CaptureFileWriter(QObject* parent)
    : QObject(parent) {
    // One thread: writes to one path land in the order they were queued.
    m_pool.setMaxThreadCount(1);
    writers().append(this);
}

// Queued tasks use this object and its mutex, so they must be over before the members go.
CaptureFileWriter::~CaptureFileWriter() {
    writers().removeOne(this);
    m_pool.waitForDone();
}

void CaptureFileWriter::finishEveryWrite() {
    for (CaptureFileWriter* writer : writers())
        writer->m_pool.waitForDone();
}

QImage CaptureFileWriter::fitToWidth(const QImage& picture, int maxWidth) {
    return maxWidth > 0 && picture.width() > maxWidth
               ? picture.scaledToWidth(maxWidth, Qt::FastTransformation)
               : picture;
}

void CaptureFileWriter::write(const QImage& picture, const QString& path, Encoder encoder,
                              int maxWidth) {
    int serial = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The serial tells apart two writes to one path. If write 2 is queued while write 1 runs,
        // the entry already holds serial 2, so the end of write 1 leaves it pending.
        serial = ++m_serial;
        m_pending.insert(path, Pending{picture, serial, {}});
    }
    m_pool.start([this, picture, path, encoder, maxWidth, serial] {
        const QImage scaled = fitToWidth(picture, maxWidth);
        // A picture that was not scaled leaves the fitted copy null, which finished takes as
        // nothing to announce on success.
        if (scaled.size() != picture.size()) {
            QMutexLocker lock(&m_mutex);
            const auto it = m_pending.find(path);
            if (it != m_pending.end() && it->serial == serial)
                it->fitted = pixmapReady(scaled);
        }
        const bool ok = !scaled.isNull() && (encoder == Turbo ? writeJpegFile(scaled, path)
                                                              : writeBestJpeg(scaled, path));
        finished(path, serial, ok);
    });
}

// Runs on the writer's thread, so it only fills the lists and queues announceOutcomes for the GUI
// thread.
void CaptureFileWriter::finished(const QString& path, int serial, bool ok) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_pending.constFind(path);
    QImage fitted;
    if (it != m_pending.cend() && it->serial == serial) {
        fitted = it->fitted;
        m_pending.erase(it);
    }
    if (ok && fitted.isNull())
        return;
    // Whoever showed the full-size picture while it was pending is told of
    // the fitted one, or it would keep the full size in memory for good.
    if (ok) {
        m_fitted.insert(path, fitted);
        m_written.append(path);
    } else {
        m_failed.append(path);
    }
    QMetaObject::invokeMethod(this, &CaptureFileWriter::announceOutcomes, Qt::QueuedConnection);
}

QImage CaptureFileWriter::pendingImage(const QString& path) const {
    QMutexLocker lock(&m_mutex);
    const auto it = m_pending.constFind(path);
    if (it == m_pending.cend())
        return {};
    return it->fitted.isNull() ? it->picture : it->fitted;
}

QImage CaptureFileWriter::takeFittedCopy(const QString& path) {
    QMutexLocker lock(&m_mutex);
    return m_fitted.take(path);
}

bool CaptureFileWriter::isPending(const QString& path) const {
    QMutexLocker lock(&m_mutex);
    return m_pending.contains(path);
}

// The tasks' own announcements are still in the event queue at this point, so they are made
// directly here. The queued calls later find the lists empty.
void CaptureFileWriter::waitForPendingWrites() {
    m_pool.waitForDone();
    announceOutcomes();
}

void CaptureFileWriter::announceOutcomes() {
    QStringList failed;
    QStringList written;
    {
        // The lists are swapped out under the lock and the signals emitted after it. A slot that
        // calls back, for instance into takeFittedCopy, would otherwise deadlock on the mutex.
        QMutexLocker lock(&m_mutex);
        failed.swap(m_failed);
        written.swap(m_written);
    }
    for (const QString& path : written)
        emit fittedCopyWritten(path);
    for (const QString& path : failed)
        emit writeFailed(path);
}
