#pragma once

class Frame;
class XmlReader;
class XmlWriter;
class Utilities;
struct ColorPalette;

// The frame's "Morphs", then "Figure0", "Figure1" … one per figure. Linked
// colours resolve through the palette given (the project palette when null).
void writeFigureXml(XmlWriter& writer, const Frame& frame, const ColorPalette* palette = nullptr);
// Reads the figure element the reader stands on and appends one figure to the
// frame. The figure id counter of the utilities (when given) is raised to the
// id read, and drawings of older files are moved into drawing-local space.
void readFigureXml(XmlReader& reader, Frame& frame, Utilities* utilities);
