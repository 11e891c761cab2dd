#pragma once

#include "assets/ProjectAssets.h"

#include <QColor>
#include <QImage>

#include <map>

class XmlReader;
class ThumbnailDecoder;
class XmlWriter;

// "Thumbnails": the frame thumbnails as PNG, by key in container saves
// (added to the asset map) and as Base64 text otherwise. Nothing without the
// preview flag (autosaves) or without thumbnails.
void writeThumbnailsXml(XmlWriter& writer, const std::map<int, QImage>& thumbnails, bool preview,
                        AssetMap* assets);
// Thumbnails that do not decode, or not within the decoder's budget, are left
// out; the opening renders them again.
void readThumbnailsXml(XmlReader& reader, const AssetMap& assets,
                       std::map<int, QImage>& thumbnails, ThumbnailDecoder& decoder);

// "TimelineMarkers": one "Marker_<frame>" per marker, with "Color" unless green.
void writeTimelineMarkersXml(XmlWriter& writer, const std::map<int, QColor>& markers);
void readTimelineMarkersXml(XmlReader& reader, std::map<int, QColor>& markers);
