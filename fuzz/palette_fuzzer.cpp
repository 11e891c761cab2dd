// A palette file read as an import reads it, in a room no input can fill, so
// that every input is read to its end or its fault.
#include "FuzzEnvironment.h"

#include "color/PaletteFileReader.h"

#include <QBuffer>

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes = fuzzInput(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    readPaletteFile(buffer, {qint64(1) << 40, std::numeric_limits<int>::max()});
    return 0;
}
