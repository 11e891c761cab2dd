#include "FuzzEnvironment.h"

#include "color/PaletteJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QList<ColorPalette> palettes;
    QString error;
    readPaletteFileJson(fuzzInput(data, size), palettes, error);
    return 0;
}
