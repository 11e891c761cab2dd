// A video imported as frames: its length probed, its first second extracted
// by the media tool, and the stills it left listed and read as the image
// sequence import reads them. Slow per input (child processes), so the
// length is kept short.
#include "FuzzEnvironment.h"

#include "io/MediaTools.h"
#include "model/ImageReading.h"

#include <QDir>
#include <QImageReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static const QString source = QDir::home().filePath(QStringLiteral("input.mp4"));
    static const QString frames = QDir::home().filePath(QStringLiteral("frames"));
    writeFuzzFile(source, fuzzInput(data, size));
    (void)probeVideoDuration(source);
    QDir(frames).removeRecursively();
    QString error;
    if (extractVideoFrames(source, frames, 4, &error, 0, 1)) {
        for (const QString& frame : listExtractedFrames(frames)) {
            QImageReader reader(frame);
            (void)readBoundedImage(reader);
        }
    }
    QDir(frames).removeRecursively();
    return 0;
}
