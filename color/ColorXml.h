#pragma once

#include <QColor>
#include <QString>

#include <functional>

class GradientData;
class XmlAttributes;
class XmlWriter;
struct SwatchLink;

// The "linked" and "swatchId" attributes that tie a stored colour or paint to
// a swatch of the project palette.
SwatchLink readLinkedColorAttributes(const XmlAttributes& attributes);
// On the start tag just opened; nothing for a link without a swatch id.
void writeLinkedColorAttributes(XmlWriter& writer, const SwatchLink& link);

// <name linked=.. swatchId=..>#aarrggbb</name>
void writeColorXml(XmlWriter& writer, const QString& name, const QColor& color,
                   const SwatchLink& link);

using GradientElementWriter = std::function<void(XmlWriter&, const QString&, const GradientData&)>;
// An unlinked paint goes to the plain writer; a linked one is always written,
// with the link attributes, and its body only when it has stops.
void writeGradientXml(XmlWriter& writer, const QString& name, const GradientData& paint,
                      const SwatchLink& link, const GradientElementWriter& plainWriter);
// The type, angle and direction attributes and the "Stop" children of a paint
// with stops, into the element the caller has opened.
void writeGradientBodyXml(XmlWriter& writer, const GradientData& paint);
