#pragma once

class Figure;
class XmlReader;
class XmlWriter;

// "Segment0", "Segment1" … for every segment that is not a polyfill placeholder.
void writeFigureSegmentsXml(XmlWriter& writer, const Figure& figure);
// Reads the segment element the reader stands on; each "Angle" child appends
// a copy of the segment read so far to the figure.
void readSegmentXml(XmlReader& reader, Figure& figure);
