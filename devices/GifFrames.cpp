#include "devices/GifFrames.h"

#include "devices/GifWriter.h"
#include "model/ImageReading.h"
#include "widgets/WorkerProgress.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

// All frames together: a small file can declare thousands of frames at the
// full bound, which would take minutes and gigabytes to write out.
constexpr qint64 kMaxGifPixelsInAll = 8 * kMaxImagePixels;

QString tr(const char* text) {
    return QCoreApplication::translate("GifFrames", text);
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

bool extractGifFrames(const QString& gifPath, const QString& outputPattern, QString* error,
                      QStringList* frameFiles, const GifProgress& progress, int maxFrames) {
    return extractGifFrames(
        gifPath, [&outputPattern](int n) { return framePathFromPattern(outputPattern, n); }, error,
        frameFiles, progress, maxFrames);
}

bool extractGifFrames(const QString& gifPath, const GifFramePath& framePath, QString* error,
                      QStringList* frameFiles, const GifProgress& progress, int maxFrames) {
    if (frameFiles)
        frameFiles->clear();
    if (!QFileInfo(gifPath).isFile())
        return fail(error, tr("The GIF file does not exist."));
    // The format comes from the content, whatever the name says.
    QImageReader reader(gifPath);
    qint64 pixels = 0;
    int n = 0;
    while (n < maxFrames) {
        const QImage frame = readBoundedImage(reader);
        if (frame.isNull())
            break;
        pixels += qint64(frame.width()) * frame.height();
        if (pixels > kMaxGifPixelsInAll)
            return fail(error, tr("The GIF's frames are too large to extract."));
        ++n;
        // Asked before the frame is written: a huge one takes a while.
        if (progress && !progress(n))
            return fail(error, tr("Reading the GIF's frames was cancelled."));
        // The header's screen size says nothing of a frame's: only the
        // decoded one can be checked, before anything is encoded.
        if (frame.width() > kMaxGifFrameSide || frame.height() > kMaxGifFrameSide)
            return fail(error, tr("The GIF's frames are too large to extract (at most %1 pixels "
                                  "a side).")
                                   .arg(kMaxGifFrameSide));
        const QString file = framePath(n);
        QFile::remove(file);
        if (!frame.save(file, "PNG"))
            return fail(error, tr("Unable to write PNG frame %1.").arg(n));
        if (frameFiles)
            frameFiles->append(file);
        if (!reader.canRead())
            break;
    }
    if (n == 0)
        return fail(error, tr("The GIF does not contain any frames."));
    return true;
}

QStringList extractGifFramesWithProgress(const QString& gifPath, const QString& outputPattern,
                                         QWidget* parent, QString* error, int maxFrames) {
    return extractGifFramesWithProgress(
        gifPath, [outputPattern](int n) { return framePathFromPattern(outputPattern, n); }, parent,
        error, maxFrames);
}

QStringList extractGifFramesWithProgress(const QString& gifPath, const GifFramePath& framePath,
                                         QWidget* parent, QString* error, int maxFrames) {
    QStringList files;
    QString problem;
    bool ok = false;
    runWithProgress(
        parent,
        [](int written) {
            return written > 0 ? tr("Reading the GIF's frames… %1").arg(written)
                               : tr("Reading the GIF's frames…");
        },
        [&](const WorkerReport& report) {
            // A frame being decoded cannot be interrupted; it is not written.
            ok = extractGifFrames(
                gifPath, framePath, &problem, &files, [&](int n) { return report(n, 0); },
                maxFrames);
        });
    if (!ok) {
        fail(error, problem);
        return {};
    }
    return files;
}
