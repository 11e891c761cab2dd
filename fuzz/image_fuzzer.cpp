#include "FuzzEnvironment.h"

#include "model/Image.h"

// Every picture the reader takes in, up to the largest it allows, is cleared,
// bled and outlined as the canvas would: these passes are linear in its pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    Image image;
    image.setEncodedText(QString::fromLatin1(fuzzInput(data, size).toBase64()));
    if (image.decodePixmap()) {
        image.ensureClearPixmap();
        image.opaqueOutline();
    }
    return 0;
}
