#pragma once

#include <QString>

class GradientData;
class XmlReader;
class XmlWriter;
struct SwatchLink;

// A paint as an element of the scene body: "type", "angle" and "direction"
// attributes and one "Stop" child per stop. Nothing for a paint without stops.
void writeUnlinkedGradientXml(XmlWriter& writer, const QString& name, const GradientData& paint);
// The same with the link attributes of a linked paint (see writeGradientXml).
void writePaintXml(XmlWriter& writer, const QString& name, const GradientData& paint,
                   const SwatchLink& link);
// Reads the element the reader stands on and leaves the reader after its end.
// An element without a "Stop" gives the solid (242, 242, 240).
GradientData readGradientElement(XmlReader& reader);
// The same with the paint an element without a "Stop" gives.
GradientData readGradientElement(XmlReader& reader, const GradientData& withoutStops);
