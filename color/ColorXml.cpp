#include "color/ColorXml.h"

#include "model/GradientData.h"
#include "model/SwatchLink.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

SwatchLink readLinkedColorAttributes(const QXmlStreamAttributes& attributes) {
    SwatchLink link;
    link.linked = attributes.value(QLatin1String("linked")) == QLatin1String("true");
    link.swatchId = attributes.value(QLatin1String("swatchId")).toString();
    return link;
}

void writeLinkedColorAttributes(QXmlStreamWriter& writer, const SwatchLink& link) {
    if (!link.inForce())
        return;
    writer.writeAttribute(QStringLiteral("linked"), QStringLiteral("true"));
    writer.writeAttribute(QStringLiteral("swatchId"), link.swatchId);
}

void writeColorXml(QXmlStreamWriter& writer, const QString& name, const QColor& color,
                   const SwatchLink& link) {
    writer.writeStartElement(name);
    writeLinkedColorAttributes(writer, link);
    writer.writeCharacters(color.name(QColor::HexArgb));
    writer.writeEndElement();
}

void writeGradientBodyXml(QXmlStreamWriter& writer, const GradientData& paint) {
    if (paint.stops.empty())
        return;
    writer.writeAttribute(QStringLiteral("type"), QString::number(paint.type));
    writer.writeAttribute(QStringLiteral("angle"), QString::number(paint.angle, 'f', 3));
    writer.writeAttribute(QStringLiteral("direction"), QString::number(paint.derivedDirection()));
    for (const GradientStop& stop : paint.stops) {
        writer.writeEmptyElement(QStringLiteral("Stop"));
        writer.writeAttribute(QStringLiteral("position"), QString::number(stop.position, 'f', 3));
        writer.writeAttribute(QStringLiteral("color"), stop.color.name(QColor::HexArgb));
    }
}

void writeGradientXml(QXmlStreamWriter& writer, const QString& name, const GradientData& paint,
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
