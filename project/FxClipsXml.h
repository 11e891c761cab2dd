#pragma once

#include "model/FxClip.h"

#include <QString>

#include <vector>

class XmlAttributes;
class XmlReader;
class XmlWriter;

// A clip list as `elementName` with "nextId" and one "Clip" per clip, its
// properties as "Prop" with a "Static" value and one "Key" per key. Nothing
// for an empty list, whatever the next id.
void writeFxClipsXml(XmlWriter& writer, const QString& elementName,
                     const std::vector<FxClip>& clips, int nextClipId);
// Appends the clips of the element the reader stands on; the next id becomes
// "nextId" (at least 1) when given, and is raised past every clip id read.
void readFxClipsXml(XmlReader& reader, std::vector<FxClip>& clips, int& nextClipId);

// A value as the attributes "kind", "v" and, for a point, "y" of the element
// just opened; numbers with 16 significant digits.
void writeFxPropertyValueXml(XmlWriter& writer, const FxPropertyValue& value);
FxPropertyValue readFxPropertyValueAttributes(const XmlAttributes& attributes);
