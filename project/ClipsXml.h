#pragma once

#include <vector>

class Group;
class XmlReader;
class XmlWriter;
struct Character;
struct ColorPalette;
struct ProjectLoadState;

// "Groups": the movie clips with their layers, look targets, mouth set-ups
// and morph links (always written).
void writeClipsXml(XmlWriter& writer, const std::vector<Group>& clips, const ColorPalette* palette);
// Appends the clips of the element; clips of the older frame-major layout
// get one layer of their frames. Stops with an error on the reader when a
// clip's layers do.
void readClipsXml(XmlReader& reader, ProjectLoadState& state, std::vector<Group>& clips);

// "Characters" with their parts (always written).
void writeCharactersXml(XmlWriter& writer, const std::vector<Character>& characters);
void readCharactersXml(XmlReader& reader, std::vector<Character>& characters);
