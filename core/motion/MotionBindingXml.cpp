#include "core/motion/MotionBindingXml.h"

#include "io/XmlWriter.h"

#include "io/XmlReader.h"

namespace {

void writeBodyParts(XmlWriter& writer, const MotionBinding& binding) {
    for (int part = 0; part < motionBodyPartCount; ++part) {
        const auto i = std::size_t(part);
        if (binding.partSegment[i] < 0)
            continue;
        writer.writeEmptyElement(QStringLiteral("Part"));
        writer.writeAttribute(QStringLiteral("id"), XmlNumber(part));
        writer.writeAttribute(QStringLiteral("segment"), XmlNumber(binding.partSegment[i]));
        writer.writeAttribute(QStringLiteral("offset"),
                              XmlNumber::general(binding.partOffset[i], 6));
        if (binding.partPad[i] != 0)
            writer.writeAttribute(QStringLiteral("pad"), XmlNumber(binding.partPad[i]));
    }
}

void readBodyPart(const XmlAttributes& attributes, MotionBinding& binding) {
    const int part = attributes.value(QLatin1String("id")).toInt();
    if (part < 0 || part >= motionBodyPartCount)
        return;
    const auto i = std::size_t(part);
    binding.partSegment[i] = attributes.value(QLatin1String("segment")).toInt();
    binding.partOffset[i] = attributes.value(QLatin1String("offset")).toDouble();
    binding.partPad[i] = attributes.value(QLatin1String("pad")).toInt();
}

} // namespace

void writeMotionBindingsXml(XmlWriter& writer, const MotionBindings& bindings,
                            const std::set<int>* onlyFigures) {
    std::vector<int> figureIds;
    for (const auto& [figureId, binding] : bindings)
        if (!onlyFigures || onlyFigures->count(figureId))
            figureIds.push_back(figureId);
    if (figureIds.empty())
        return;
    writer.writeStartElement(QStringLiteral("MotionBindings"));
    for (int figureId : figureIds) {
        writer.writeStartElement(QStringLiteral("Binding"));
        writer.writeAttribute(QStringLiteral("figureId"), XmlNumber(figureId));
        writeBodyParts(writer, bindings.at(figureId));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void readMotionBindingsXml(XmlReader& reader, MotionBindings& bindings) {
    bindings.clear();
    while (reader.readNextStartElement()) {
        bool ok = false;
        const int figureId = reader.attributes().value(QLatin1String("figureId")).toInt(&ok);
        if (reader.name() != QLatin1String("Binding") || !ok) {
            reader.skipCurrentElement();
            continue;
        }
        MotionBinding binding;
        binding.figureId = figureId;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Part"))
                readBodyPart(reader.attributes(), binding);
            reader.skipCurrentElement();
        }
        bindings[figureId] = binding;
    }
}
