#include "FuzzEnvironment.h"

#include "devices/GifFrames.h"

#include <QFile>
#include <QTemporaryDir>

// A GIF split into its frames: at most a few frames are written, whatever
// the file claims.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    QFile gif(folder.filePath(QStringLiteral("input.gif")));
    if (!gif.open(QIODevice::WriteOnly))
        return 0;
    gif.write(fuzzInput(data, size));
    gif.close();
    QStringList frames;
    QString error;
    extractGifFrames(gif.fileName(), folder.filePath(QStringLiteral("frame_%04d.png")), &error,
                     &frames, {}, 8);
    return 0;
}
