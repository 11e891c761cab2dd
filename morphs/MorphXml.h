#pragma once

#include "model/MorphChannel.h"

#include <vector>

class XmlReader;
class XmlWriter;

// "Morphs": one "Channel" per morph channel of a frame, with its driver,
// stops and their changes; nothing for none.
void writeMorphs(XmlWriter& writer, const std::vector<MorphChannel>& channels);
// Reads the "Morphs" element the reader stands on, appending its channels.
// Bad content is skipped, never grows a list past a fixed bound.
void readMorphs(XmlReader& reader, std::vector<MorphChannel>& channels);

// "MorphWeights": one "W" element (attributes "name" and "v") per channel;
// nothing for an empty map.
void writeMorphWeights(XmlWriter& writer, const MorphWeights& weights);
// Sets each named "W" child's weight ("v", 0 when missing); children without
// a name are skipped.
void readMorphWeights(XmlReader& reader, MorphWeights& weights);

// Indices a file may give a cubic change, a hole or a gradient stop change;
// larger ones are skipped so that a hostile file cannot make huge lists.
constexpr int MorphXmlMaxIndex = 4096;
