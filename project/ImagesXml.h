#pragma once

#include "assets/ProjectAssets.h"

#include <vector>

class Image;
class ImageGroup;
class XmlReader;
class XmlWriter;

// "ImageGroups" with one "ImageGroup_<n>" per group (always written).
void writeImageGroupsXml(XmlWriter& writer, const std::vector<ImageGroup>& groups);
// Appends the groups of the element the reader stands on.
void readImageGroupsXml(XmlReader& reader, std::vector<ImageGroup>& groups);

// "Images" with one "Image_<n>" per image (always written). With an asset map
// (container saves) the bytes go into it by key, else inline as Base64.
// Linked images carry no bytes; captured ones without bytes only their name.
void writeImagesXml(XmlWriter& writer, const std::vector<Image>& images,
                    AssetMap* assets);
// Appends the images of the element; bytes by key come from `assets`, and
// keys it lacks are counted in `missing`.
void readImagesXml(XmlReader& reader, const AssetMap& assets, std::vector<Image>& images,
                   MissingAssets* missing = nullptr);
