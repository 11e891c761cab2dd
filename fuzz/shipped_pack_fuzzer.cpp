// A pack installed beside the program, taken in at start-up as a brush pack
// and as a fill pack. Shipped brushes are never unregistered, so a long run
// fills the catalogue; the decoding before registration is still reached.
#include "FuzzEnvironment.h"

#include "assets/ShippedPacks.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static const QString brushPath = QDir::home().filePath(QStringLiteral("Shipped.vxbrush"));
    static const QString fillPath = QDir::home().filePath(QStringLiteral("Shipped.vxfill"));
    const QByteArray input = fuzzInput(data, size);
    writeFuzzFile(brushPath, input);
    writeFuzzFile(fillPath, input);
    readShippedPack(brushPath, QStringLiteral("Fuzz"), true);
    readShippedPack(fillPath, QStringLiteral("Fuzz"), false);
    return 0;
}
