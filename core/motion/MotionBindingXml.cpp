/*
 * Stores motion bindings as XML and reads them back, relying on the same defaults at both ends.
 * The writer leaves out mouth looks that match their preset, unmapped parts and zero pads; the
 * reader starts from a fresh MotionBinding, so these fall back to their defaults. Both directions
 * share lookColors and shapeFactorNames, which keeps the attribute names in step. A nested read
 * must leave the reader at the end of its element, or the loop around it would lose its place.
 */
#include "core/motion/MotionBindingXml.h"

#include "brushes/StrokeBrushSettingsXml.h"
#include "core/DefaultMouthLook.h"
#include "io/XmlWriter.h"
#include "project/XmlValues.h"

#include "io/XmlReader.h"

#include <cmath>

namespace {

using namespace XmlValues;

// The colours of a look with their attribute names, in written order.
template <typename Look> auto lookColors(Look& look) {
    // The pointers lead into the look passed in, which must outlive the array. Look is deduced
    // const for comparing and writing, and non-const in readMouthLook, which assigns through the
    // pointers.
    return std::array{std::pair{QStringLiteral("line"), &look.lineColor},
                      std::pair{QStringLiteral("fill"), &look.fillColor},
                      std::pair{QStringLiteral("inside"), &look.insideColor},
                      std::pair{QStringLiteral("teeth"), &look.teethColor},
                      std::pair{QStringLiteral("tongue"), &look.tongueColor}};
}

// Entry i names shapeFactors[i] for both writing and reading, so the order here must follow that
// array.
const std::array<QString, 3> shapeFactorNames{
    QStringLiteral("exaggerate"), QStringLiteral("maxOpen"), QStringLiteral("upperLift")};

// A look as written: what six significant digits keep.
bool sameAsWritten(double a, double b) {
    // For example, 12.34567 is written as 12.3457; the gap of 0.00003 counts as equal, so rounding
    // in the file does not turn a preset into a changed look.
    return std::abs(a - b) < 0.0001;
}

bool isDefaultLook(const MouthLook& look, int style) {
    const MouthLook preset = defaultMouthLook(style);
    if (!sameAsWritten(look.thickness, preset.thickness) || !(look.brush == preset.brush))
        return false;
    for (std::size_t i = 0; i < look.shapeFactors.size(); ++i)
        if (!sameAsWritten(look.shapeFactors[i], preset.shapeFactors[i]))
            return false;
    const auto colors = lookColors(look);
    const auto presetColors = lookColors(preset);
    for (std::size_t i = 0; i < colors.size(); ++i)
        if (*colors[i].second != *presetColors[i].second)
            return false;
    return true;
}

// Only the looks that differ from their style's preset are written.
void writeMouthLooks(XmlWriter& writer, const MotionBinding& binding) {
    for (int style = 0; style < int(binding.mouthLooks.size()); ++style) {
        const MouthLook& look = binding.mouthLooks[std::size_t(style)];
        // One difference is enough to write the look in full: thickness, all colours and all shape
        // factors go out, even those that still equal the preset.
        if (isDefaultLook(look, style))
            continue;
        writer.writeStartElement(QStringLiteral("MouthLook"));
        writer.writeAttribute(QStringLiteral("style"), XmlNumber(style));
        writer.writeAttribute(QStringLiteral("thickness"), XmlNumber::general(look.thickness, 6));
        for (const auto& [name, color] : lookColors(look))
            writer.writeAttribute(name, XmlValues::color(*color));
        for (std::size_t i = 0; i < look.shapeFactors.size(); ++i)
            writer.writeAttribute(shapeFactorNames[i], XmlNumber::general(look.shapeFactors[i], 6));
        if (look.brush.brushIndex != 0)
            writer.writeAttribute(QStringLiteral("brush"), XmlNumber(look.brush.brushIndex));
        writeStrokeBrushSettingsXml(writer, look.brush);
        writer.writeEndElement();
    }
}

// A look starts from its style's preset; what the element states replaces it.
void readMouthLook(XmlReader& reader, MotionBinding& binding) {
    const XmlAttributes attributes = reader.attributes();
    const int style = toInt(attributes.value(QLatin1String("style")));
    // Such a style has no slot in mouthLooks. Its element is skipped whole so that the caller's
    // loop goes on with the next sibling.
    if (style < 0 || style >= int(binding.mouthLooks.size())) {
        reader.skipCurrentElement();
        return;
    }
    MouthLook look = defaultMouthLook(style);
    double value = 0.0;
    if (readFiniteReal(attributes.value(QLatin1String("thickness")), value))
        look.thickness = value;
    for (const auto& [name, color] : lookColors(look))
        if (attributes.hasAttribute(name))
            *color = toColor(attributes.value(name));
    for (std::size_t i = 0; i < look.shapeFactors.size(); ++i)
        if (readFiniteReal(attributes.value(shapeFactorNames[i]), value))
            look.shapeFactors[i] = value;
    // Unlike the other values, the brush does not start from the preset: it is made anew from its
    // index, then refined by the child elements. It must therefore exist before the loop below.
    look.brush = StrokeBrushSettings(toInt(attributes.value(QLatin1String("brush"))));
    while (reader.readNextStartElement()) {
        // Copied into a QString first, because text(reader) moves the reader past the element
        // whose name is needed.
        const QString name = reader.name().toString();
        readStrokeBrushSettingsXml(look.brush, name, text(reader));
    }
    binding.mouthLooks[std::size_t(style)] = look;
}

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
    // A missing pad reads as 0, the very value writeBodyParts leaves out.
    binding.partPad[i] = attributes.value(QLatin1String("pad")).toInt();
}

} // namespace

void writeMotionBindingsXml(XmlWriter& writer, const MotionBindings& bindings,
                            const std::set<int>* onlyFigures) {
    // Collected first so that a filter matching nothing writes no empty element. With bindings for
    // 2, 5 and 9 and onlyFigures holding 5 and 7, just 5 is written; 7 has no binding and is
    // ignored.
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
        writeMouthLooks(writer, bindings.at(figureId));
        writeBodyParts(writer, bindings.at(figureId));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void readMotionBindingsXml(XmlReader& reader, MotionBindings& bindings) {
    bindings.clear();
    while (reader.readNextStartElement()) {
        bool ok = false;
        // The flag tells a missing or malformed id from a genuine figure 0.
        const int figureId = reader.attributes().value(QLatin1String("figureId")).toInt(&ok);
        if (reader.name() != QLatin1String("Binding") || !ok) {
            reader.skipCurrentElement();
            continue;
        }
        MotionBinding binding;
        binding.figureId = figureId;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("MouthLook")) {
                // This call reads up to the end of the MouthLook element, so skipping again would
                // swallow the rest of the binding. readBodyPart takes attributes only, which is
                // why a Part still needs the skip below.
                readMouthLook(reader, binding);
                continue;
            }
            if (reader.name() == QLatin1String("Part"))
                readBodyPart(reader.attributes(), binding);
            reader.skipCurrentElement();
        }
        // When two elements name the same figure, the later one replaces the earlier one whole.
        bindings[figureId] = binding;
    }
}
