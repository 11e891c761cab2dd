/*
 * Turns gradient paints into XML elements and reads them back. Writing a linked paint goes through
 * writeGradientXml, which is handed the plain writer as a callback. Reading takes the attributes
 * first, then walks the children and collects the stops.
 */
#include "color/GradientXml.h"

#include "color/ColorXml.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "model/GradientData.h"
#include "model/SwatchLink.h"

#include "io/XmlReader.h"

void writeUnlinkedGradientXml(XmlWriter& writer, const QString& name, const GradientData& paint) {
    if (paint.stops.empty())
        return;
    writer.writeStartElement(name);
    writeGradientBodyXml(writer, paint);
    writer.writeEndElement();
}

void writePaintXml(XmlWriter& writer, const QString& name, const GradientData& paint,
                   const SwatchLink& link) {
    writeGradientXml(writer, name, paint, link, writeUnlinkedGradientXml);
}

GradientData readGradientElement(XmlReader& reader) {
    return readGradientElement(reader, GradientData::fromColor(QColor(242, 242, 240)));
}

GradientData readGradientElement(XmlReader& reader, const GradientData& withoutStops) {
    GradientData paint;
    // Taken before the loop below, which moves the reader on to the child elements.
    const XmlAttributes attributes = reader.attributes();
    const XmlString type = attributes.value(QLatin1String("type"));
    if (!type.isEmpty()) {
        paint.setType(XmlValues::toInt(type));
        const XmlString angle = attributes.value(QLatin1String("angle"));
        if (!angle.isEmpty())
            paint.setAngle(XmlValues::toReal(angle));
    } else {
        // An element without "type" is read by its direction code, and an "angle" on it is
        // ignored.
        paint.setDirection(XmlValues::toInt(attributes.value(QLatin1String("direction"))));
    }
    std::vector<GradientStop> stops;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Stop")) {
            const XmlAttributes stop = reader.attributes();
            stops.push_back({XmlValues::toReal(stop.value(QLatin1String("position"))),
                             QColor(stop.value(QLatin1String("color")).toString())});
        }
        // Leaves the child's end behind and passes over unknown children whole, so nested elements
        // are not taken for stops.
        reader.skipCurrentElement();
    }
    if (stops.empty())
        return withoutStops;
    paint.setStops(std::move(stops));
    return paint;
}
