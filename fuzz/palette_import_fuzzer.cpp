// A palette file imported as the colour panels import it: read, every
// palette added to the user's under a unique name and saved. The added ones
// are deleted again.
#include "FuzzEnvironment.h"

#include "color/ColorPaletteStore.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("import.vxpalette"));
    ColorPaletteStore& store = ColorPaletteStore::instance();
    static const bool initialized = [&store] {
        store.initialize({}, {});
        return true;
    }();
    (void)initialized;
    writeFuzzFile(path, fuzzInput(data, size));
    store.importPalettes(path);
    for (const ColorPalette& palette : QList<ColorPalette>(store.userPalettes()))
        store.deletePalette(palette.id);
    return 0;
}
