#include "core/motion/MotionBindingXml.h"

#include "io/XmlWriter.h"

#include <QXmlStreamReader>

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
        writer.writeEmptyElement(QStringLiteral("Binding"));
        writer.writeAttribute(QStringLiteral("figureId"), XmlNumber(figureId));
    }
    writer.writeEndElement();
}

void readMotionBindingsXml(QXmlStreamReader& reader, MotionBindings& bindings) {
    bindings.clear();
    while (reader.readNextStartElement()) {
        bool ok = false;
        const int figureId = reader.attributes().value(QLatin1String("figureId")).toInt(&ok);
        if (reader.name() == QLatin1String("Binding") && ok) {
            MotionBinding binding;
            binding.figureId = figureId;
            bindings[figureId] = binding;
        }
        reader.skipCurrentElement();
    }
}
