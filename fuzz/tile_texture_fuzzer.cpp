// An image imported as a tile texture: decoded within the program's bound,
// made a tile, saved and registered. The texture is deleted again.
#include "FuzzEnvironment.h"

#include "assets/UserTileTextureImport.h"
#include "assets/UserTileTextureStore.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("tile.png"));
    writeFuzzFile(path, fuzzInput(data, size));
    UserTileTextureStore store;
    for (const bool preserveColor : {false, true}) {
        const UserTileTextureImportResult result =
            importTextureImage(store, path, QStringLiteral("Tile"), preserveColor);
        if (result.error.isEmpty())
            deleteUserTileTexture(store, result.brushIndex, nullptr);
    }
    return 0;
}
