#pragma once

#include <vector>

class XmlReader;
class XmlWriter;
struct DrawingStroke;

// "DrawingStroke0", "DrawingStroke1" … one per stroke; nothing for none.
void writeDrawingStrokesXml(XmlWriter& writer, const std::vector<DrawingStroke>& strokes);
// Reads the stroke element the reader stands on into the stroke; true when
// the stroke has at least one cubic afterwards.
bool readDrawingStrokeXml(XmlReader& reader, DrawingStroke& stroke);
