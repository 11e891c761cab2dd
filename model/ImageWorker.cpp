#include "model/ImageWorker.h"

#include "model/ImageReading.h"

#include <QFileInfo>
#include <QImageReader>

ImageWorker::ImageWorker(int captureIndex, QStringList candidatePaths, QObject* parent)
    : QThread(parent)
    , m_captureIndex(captureIndex)
    , m_candidatePaths(std::move(candidatePaths)) {}

void ImageWorker::run() {
    QImage image;
    QString loadedPath;
    for (const QString& path : std::as_const(m_candidatePaths)) {
        // Only regular files: a FIFO or a device would block the thread.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        QImageReader reader(path);
        QImage candidate = readBoundedImage(reader);
        if (!candidate.isNull()) {
            image = std::move(candidate);
            loadedPath = path;
            break;
        }
    }
    emit imageReady(m_captureIndex, image, loadedPath);
}
