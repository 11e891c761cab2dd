#include "model/ImageWorker.h"

#include "model/ImageReading.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Every worker there is; made and deleted on the GUI thread. Never freed:
// owners that outlive the application delete their workers as late as the
// process's own end.
QList<ImageWorker*>& workers() {
    static auto* all = new QList<ImageWorker*>;
    return *all;
}

// Run as the application object goes: a worker still reading then would
// reach the image readers' shared state after Qt has let it go.
void finishEveryWorker() {
    for (ImageWorker* worker : std::as_const(workers()))
        worker->wait();
}

} // namespace

ImageWorker::ImageWorker(int captureIndex, QStringList candidatePaths, QObject* parent)
    : QThread(parent)
    , m_captureIndex(captureIndex)
    , m_candidatePaths(std::move(candidatePaths)) {
    static const bool registered = [] {
        qAddPostRoutine(finishEveryWorker);
        return true;
    }();
    Q_UNUSED(registered);
    workers().append(this);
}

ImageWorker::~ImageWorker() {
    workers().removeOne(this);
}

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
