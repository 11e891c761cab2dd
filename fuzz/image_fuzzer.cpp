#include "FuzzEnvironment.h"

#include "model/Image.h"

// Background clearing and edge bleeding are linear in the pixels; past this
// size they only slow the fuzzer down.
constexpr qint64 kMaxClearedPixels = 1024 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    Image image;
    image.setEncodedText(QString::fromLatin1(fuzzInput(data, size).toBase64()));
    if (image.decodePixmap() &&
        qint64(image.pixmap.width()) * image.pixmap.height() <= kMaxClearedPixels) {
        image.ensureClearPixmap();
        image.opaqueOutline();
    }
    return 0;
}
