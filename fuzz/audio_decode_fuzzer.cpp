// A sound file imported into the project, decoded to WAV by the codec
// libraries and, as an ".mp3" they cannot read, by the MP3 fallback.
#include "FuzzEnvironment.h"

#include "devices/AudioDecoder.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static const QString source = QDir::home().filePath(QStringLiteral("input.mp3"));
    static const QString wav = QDir::home().filePath(QStringLiteral("output.wav"));
    writeFuzzFile(source, fuzzInput(data, size));
    (void)decodeAudioToWav(source, wav);
    setFfmpegAudioDecodingEnabled(false);
    (void)decodeAudioToWav(source, wav);
    setFfmpegAudioDecodingEnabled(true);
    QFile::remove(wav);
    return 0;
}
