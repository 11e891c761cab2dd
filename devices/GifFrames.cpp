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

// All frames together: what an animation needs (32 frames at 1920 × 1080,
// 218 at 640 × 480, one picture at the program's bound), so that a small
// file declaring a dozen huge frames cannot keep the worker decoding and
// writing for half a minute.
constexpr qint64 kMaxGifPixelsInAll = kMaxImagePixels;

QString tr(const char* text) {
    return QCoreApplication::translate("GifFrames", text);
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// The screen a GIF's header declares, which every decoded frame fills
// (the reader's size() gives the first frame's own rectangle).
QSize logicalScreen(const QString& gifPath) {
    QFile file(gifPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(10);
    if (header.size() < 10 || !header.startsWith("GIF"))
        return {};
    const auto u16 = [&header](int at) {
        return int(quint8(header[at])) | int(quint8(header[at + 1])) << 8;
    };
    return {u16(6), u16(8)};
}

QString tooLargeInAll(int frames, const QSize& size) {
    return tr("The GIF's frames are too large to extract (%1 frames of %2 × %3 pixels; at most "
              "%4 million pixels in all).")
        .arg(frames)
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxGifPixelsInAll / 1000000);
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
    // Every frame decodes to the whole logical screen: the header and a scan
    // of the blocks tell the sum before any frame is decoded. A file past it
    // is refused whole, however few of its frames are asked for.
    const QSize screen = logicalScreen(gifPath);
    const int declared = reader.imageCount();
    if (screen.isValid() && declared > 0 &&
        qint64(screen.width()) * screen.height() * declared > kMaxGifPixelsInAll)
        return fail(error, tooLargeInAll(declared, screen));
    qint64 pixels = 0;
    int n = 0;
    while (n < maxFrames) {
        const QImage frame = readBoundedImage(reader);
        if (frame.isNull())
            break;
        pixels += qint64(frame.width()) * frame.height();
        if (pixels > kMaxGifPixelsInAll)
            return fail(error, tooLargeInAll(n + 1, frame.size()));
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
