#pragma once

#include "model/MorphChannel.h"

#include <QMap>
#include <QString>

#include <vector>

class XmlReader;
class XmlWriter;

// "Morphs": one "Channel" per morph channel of a frame; nothing for none.
void writeMorphs(XmlWriter& writer, const std::vector<MorphChannel>& channels);
// Reads the "Morphs" element the reader stands on, replacing the channels.
void readMorphs(XmlReader& reader, std::vector<MorphChannel>& channels);

// "MorphWeights": one "W" element (attributes "name" and "v") per channel;
// nothing for an empty map.
void writeMorphWeights(XmlWriter& writer, const QMap<QString, double>& weights);
// Sets each named "W" child's weight ("v", 0 when missing); children without
// a name are skipped.
void readMorphWeights(XmlReader& reader, QMap<QString, double>& weights);
