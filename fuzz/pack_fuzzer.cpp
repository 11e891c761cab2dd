/*
 * Reads arbitrary bytes as a pack file, then runs the brush and fill texture importers on the same
 * file. The importers run whether or not the plain read succeeded.
 */
#include "FuzzEnvironment.h"

#include "assets/BrushAssetSources.h"
#include "assets/BrushLibrary.h"
#include "assets/BrushPackFormat.h"
#include "assets/FillTexturePacks.h"
#include "assets/PackContainer.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureStore.h"
#include "brushes/BrushCatalogue.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    // Inside the private home: parallel fuzzing jobs each have their own.
    static const QString path = QDir::home().filePath(QStringLiteral("input.vxbrush"));
    writeFuzzFile(path, fuzzInput(data, size));
    QJsonObject manifest;
    QJsonObject content;
    PackAssetMap assets;
    readPackFile(path, manifest, content, assets, nullptr);

    // The importers on top, with stores of their own that each run empties.
    UserStampStore stamps;
    UserTileTextureStore tiles;
    // The global sources point at this run's local stores, so they must be reset before the
    // function returns.
    brushAssetSources().userStamps = &stamps;
    brushAssetSources().userTileTextures = &tiles;
    BrushLibrary brushes;
    importBrushPack(path, brushes);
    FillTextureLibrary fills;
    importFillTexturePack(fills, path);
    for (const UserStamp& stamp : stamps.stamps)
        removeUserStamp(stamp.brushIndex);
    for (const UserTileTexture& texture : tiles.textures)
        unregisterUserTileTextureBrush(texture.brushIndex);
    // Clears the pointers to stamps and tiles, which would otherwise dangle once both are
    // destroyed.
    brushAssetSources() = {};
    // Files saved in the settings folder would otherwise carry over into the next input.
    QDir(settingsFolderPath()).removeRecursively();
    return 0;
}
