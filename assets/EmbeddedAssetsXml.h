#pragma once

#include "assets/ProjectAssets.h"

class EmbeddedAssets;
class XmlReader;
class XmlWriter;

// "EmbeddedStamps" / "EmbeddedTextures": one entry per item with its id,
// name, index and colour flag, and its bytes' asset key in "AssetHash"; the
// bytes go into the asset map. Nothing for an empty list.
void writeEmbeddedStampsXml(const EmbeddedAssets& stamps, XmlWriter& writer, AssetMap& assets);
void writeEmbeddedTexturesXml(const EmbeddedAssets& textures, XmlWriter& writer, AssetMap& assets);
// Reads the section the reader stands on; entries whose key is not a valid
// asset key or not in the map are dropped, the latter counted in `missing`.
void readEmbeddedStampsXml(EmbeddedAssets& stamps, XmlReader& reader, const AssetMap& assets,
                           MissingAssets* missing = nullptr);
void readEmbeddedTexturesXml(EmbeddedAssets& textures, XmlReader& reader,
                             const AssetMap& assets, MissingAssets* missing = nullptr);
