/*
 * Parses the input as JSON and hands its top-level object, empty when parsing fails, to both
 * texture reference readers.
 */
#include "FuzzEnvironment.h"

#include "assets/BrushTextureReference.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    const QJsonObject object = QJsonDocument::fromJson(fuzzInput(data, size)).object();
    int index = -1;
    readBrushTextureRef(object, index, nullptr);
    readFillTextureRef(object, index, nullptr);
    return 0;
}
