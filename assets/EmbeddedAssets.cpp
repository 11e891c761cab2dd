/*
 * Finds a record's id by scanning the list front to back.
 */
#include "assets/EmbeddedAssets.h"

QString EmbeddedAssets::embeddedAssetId(int index) const {
    for (const EmbeddedAsset& asset : assets)
        if (asset.index == index)
            return asset.id;
    return {};
}
