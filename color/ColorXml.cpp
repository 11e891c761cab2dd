#include "color/ColorXml.h"

#include "io/XmlWriter.h"
#include "model/GradientData.h"
#include "model/SwatchLink.h"

#include "io/XmlReader.h"

SwatchLink readLinkedColorAttributes(const XmlAttributes& attributes) {
    SwatchLink link;
    // A link without a swatch id is no link.
    if (attributes.value(QLatin1String("linked")) == QLatin1String("true")) {
        const QString id = attributes.value(QLatin1String("swatchId")).toString();
        if (!id.isEmpty())
            link.link(id);
    }
    return link;
}

void writeLinkedColorAttributes(XmlWriter& writer, const SwatchLink& link) {
    if (!link.inForce())
        return;
    writer.writeAttribute(QStringLiteral("linked"), QStringLiteral("true"));
    writer.writeAttribute(QStringLiteral("swatchId"), link.swatchId);
}

void writeColorXml(XmlWriter& writer, const QString& name, const QColor& color,
                   const SwatchLink& link) {
    writer.writeStartElement(name);
    writeLinkedColorAttributes(writer, link);
    writer.writeCharacters(XmlNumber::argb(color.rgba()));
    writer.writeEndElement();
}

void writeGradientBodyXml(XmlWriter& writer, const GradientData& paint) {
    if (paint.stops.empty())
        return;
    writer.writeAttribute(QStringLiteral("type"), XmlNumber(paint.type));
    writer.writeAttribute(QStringLiteral("angle"), XmlNumber::fixed(paint.angle, 3));
    writer.writeAttribute(QStringLiteral("direction"), XmlNumber(paint.derivedDirection()));
    for (const GradientStop& stop : paint.stops) {
        writer.writeEmptyElement(QStringLiteral("Stop"));
        writer.writeAttribute(QStringLiteral("position"), XmlNumber::fixed(stop.position, 3));
        writer.writeAttribute(QStringLiteral("color"), XmlNumber::argb(stop.color.rgba()));
    }
}

void writeGradientXml(XmlWriter& writer, const QString& name, const GradientData& paint,
                      const SwatchLink& link, const GradientElementWriter& plainWriter) {
    if (!link.linked) {
        plainWriter(writer, name, paint);
        return;
    }
    writer.writeStartElement(name);
    writeLinkedColorAttributes(writer, link);
    writeGradientBodyXml(writer, paint);
    writer.writeEndElement();
}
