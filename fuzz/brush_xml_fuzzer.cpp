/*
 * Feeds arbitrary bytes to the stroke brush preset reader, first moving to the first start
 * element, or to the end when there is none.
 */
#include "FuzzEnvironment.h"

#include "assets/StrokeBrushSettingsXml.h"

#include "io/XmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    XmlReader reader(fuzzInput(data, size));
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    ProjectBrushPresets table;
    readStrokeBrushPresetsXml(table, reader);
    return 0;
}
