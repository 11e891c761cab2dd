/*
 * Stores lists of effect clips as nested XML and rebuilds them. Writing goes from the list to each
 * clip, its properties, then their static value and keys, followed by the colour links; reading
 * walks the same tree and ignores elements it doesn't know. Static values and keys share one pair
 * of value functions, so the attributes written by one must stay readable by the other. Every
 * reading function starts on an element's start tag and returns once that element is used up,
 * which lets the loops nest. The next clip id travels with the list and ends above the ids read,
 * short of the largest int.
 */
#include "project/FxClipsXml.h"

#include "io/XmlValues.h"
#include "io/XmlWriter.h"

#include "io/XmlReader.h"

#include <algorithm>
#include <limits>

using namespace XmlValues;

namespace {

// With 'g' and 16 digits, 0.1 is written as 0.1; 17 digits would give 0.10000000000000001.
QString number16(double value) {
    return QString::number(value, 'g', 16);
}

// A decimal integer within 32 bits, else 0.
int attributeInt(const XmlAttributes& attributes, QLatin1String name) {
    // The 0 for unreadable text looks the same as a written 0, so callers that need to know an
    // attribute is absent test hasAttribute first.
    return toInt(attributes.value(name));
}

// Takes the element's own attributes before the loop, because the reader then moves on to the
// children. Keys are kept in the order they stand in the document, without sorting, and if
// "Static" is repeated the last one wins.
FxProperty readProperty(XmlReader& reader) {
    FxProperty property;
    const XmlAttributes attributes = reader.attributes();
    property.id = attributes.value(QLatin1String("id")).toString();
    property.animated = attributes.value(QLatin1String("animated")) == QLatin1String("1");
    while (reader.readNextStartElement()) {
        const XmlAttributes child = reader.attributes();
        if (reader.name() == QLatin1String("Static")) {
            property.staticValue = readFxPropertyValueAttributes(child);
        } else if (reader.name() == QLatin1String("Key")) {
            // The three values go in by position: frame, value, tween. The first and last are both
            // ints, so swapping them would still compile.
            property.keys.push_back({attributeInt(child, QLatin1String("f")),
                                     readFxPropertyValueAttributes(child),
                                     attributeInt(child, QLatin1String("tween"))});
        }
        // "Static" and "Key" hold all their data in attributes, so they are skipped to their end
        // just like unknown elements. Without this the loop would meet the child's end tag, take
        // it for the property's own and stop early.
        reader.skipCurrentElement();
    }
    return property;
}

// The defaults differ by field: a clip is enabled unless the text is exactly "0", while out, layer
// and figure become -1 when their attribute is absent. The plain attributeInt result of 0 would
// not do there, as the writer treats layer 0 and figure 0 as set.
FxClip readClip(XmlReader& reader) {
    const XmlAttributes a = reader.attributes();
    FxClip clip;
    clip.id = attributeInt(a, QLatin1String("id"));
    clip.scope = attributeInt(a, QLatin1String("scope"));
    clip.type = attributeInt(a, QLatin1String("type"));
    clip.enabled = a.value(QLatin1String("enabled")) != QLatin1String("0");
    clip.stack = attributeInt(a, QLatin1String("stack"));
    clip.in = attributeInt(a, QLatin1String("in"));
    clip.out = a.hasAttribute(QLatin1String("out")) ? attributeInt(a, QLatin1String("out")) : -1;
    clip.layer =
        a.hasAttribute(QLatin1String("layer")) ? attributeInt(a, QLatin1String("layer")) : -1;
    clip.figure =
        a.hasAttribute(QLatin1String("figure")) ? attributeInt(a, QLatin1String("figure")) : -1;
    while (reader.readNextStartElement()) {
        // readProperty uses up its element itself; a skip after it would go too far.
        if (reader.name() == QLatin1String("Prop")) {
            clip.props.push_back(readProperty(reader));
        } else if (reader.name() == QLatin1String("Link")) {
            const XmlAttributes link = reader.attributes();
            const int slot = attributeInt(link, QLatin1String("slot"));
            // Both conditions are tested before colorLinks[slot], since indexing the container
            // creates the entry. Slot 11, or slot 3 with an empty swatch, therefore leaves no
            // entry behind.
            const QString swatch = link.value(QLatin1String("swatch")).toString();
            // Effect colour slots run from 0 to 10.
            if (slot >= 0 && slot <= 10 && !swatch.isEmpty())
                clip.colorLinks[slot].link(swatch);
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    return clip;
}

} // namespace

// Adds attributes only, so it must be called right after the start of the element, before any
// child is written.
void writeFxPropertyValueXml(XmlWriter& writer, const FxPropertyValue& value) {
    switch (value.kind) {
    case FxPropertyValue::Number:
        writer.writeAttribute(QStringLiteral("kind"), QStringLiteral("real"));
        writer.writeAttribute(QStringLiteral("v"), number16(value.number));
        break;
    case FxPropertyValue::Integer:
        writer.writeAttribute(QStringLiteral("kind"), QStringLiteral("int"));
        writer.writeAttribute(QStringLiteral("v"), XmlNumber(value.integer));
        break;
    case FxPropertyValue::Bool:
        writer.writeAttribute(QStringLiteral("kind"), QStringLiteral("flag"));
        writer.writeAttribute(QStringLiteral("v"), flag(value.flag));
        break;
    case FxPropertyValue::Color:
        writer.writeAttribute(QStringLiteral("kind"), QStringLiteral("color"));
        writer.writeAttribute(QStringLiteral("v"), color(value.color));
        break;
    case FxPropertyValue::Point:
        writer.writeAttribute(QStringLiteral("kind"), QStringLiteral("point"));
        writer.writeAttribute(QStringLiteral("v"), number16(value.number));
        writer.writeAttribute(QStringLiteral("y"), number16(value.y));
        break;
    // Any other kind gets neither "kind" nor "v"; the reading function then goes down its last
    // branch.
    default:
        break;
    }
}

// The kind decides how "v" is parsed. A point keeps its x in number, the same field a plain real
// uses, and its y apart.
FxPropertyValue readFxPropertyValueAttributes(const XmlAttributes& attributes) {
    FxPropertyValue value;
    const XmlString kind = attributes.value(QLatin1String("kind"));
    const XmlString v = attributes.value(QLatin1String("v"));
    if (kind == QLatin1String("int")) {
        value.kind = FxPropertyValue::Integer;
        value.integer = toInt(v);
    } else if (kind == QLatin1String("flag")) {
        value.kind = FxPropertyValue::Bool;
        // The comparison is exact: "true" and "1" give true, anything else, such as "True", gives
        // false.
        value.flag = v == QLatin1String("true") || v == QLatin1String("1");
    } else if (kind == QLatin1String("color")) {
        value.kind = FxPropertyValue::Color;
        value.color = QColor(v.toString());
    } else if (kind == QLatin1String("point")) {
        value.kind = FxPropertyValue::Point;
        value.number = toReal(v);
        value.y = toReal(attributes.value(QLatin1String("y")));
    } else {
        // Takes "real" as well as absent or unknown kinds; kind itself keeps the default of a
        // fresh value.
        value.number = toReal(v);
    }
    return value;
}

void writeFxClipsXml(XmlWriter& writer, const QString& elementName,
                     const std::vector<FxClip>& clips, int nextClipId) {
    if (clips.empty())
        return;
    writer.writeStartElement(elementName);
    writer.writeAttribute(QStringLiteral("nextId"), XmlNumber(nextClipId));
    for (const FxClip& clip : clips) {
        writer.writeStartElement(QStringLiteral("Clip"));
        writer.writeAttribute(QStringLiteral("id"), XmlNumber(clip.id));
        writer.writeAttribute(QStringLiteral("scope"), XmlNumber(clip.scope));
        writer.writeAttribute(QStringLiteral("type"), XmlNumber(clip.type));
        writer.writeAttribute(QStringLiteral("enabled"),
                              clip.enabled ? QStringLiteral("1") : QStringLiteral("0"));
        writer.writeAttribute(QStringLiteral("stack"), XmlNumber(clip.stack));
        writer.writeAttribute(QStringLiteral("in"), XmlNumber(clip.in));
        // Written even when it is -1, unlike layer and figure, which are left out when negative.
        // Both forms read back as -1, so a layer of -5 would return as -1.
        writer.writeAttribute(QStringLiteral("out"), XmlNumber(clip.out));
        if (clip.layer >= 0)
            writer.writeAttribute(QStringLiteral("layer"), XmlNumber(clip.layer));
        if (clip.figure >= 0)
            writer.writeAttribute(QStringLiteral("figure"), XmlNumber(clip.figure));
        for (const FxProperty& property : clip.props) {
            writer.writeStartElement(QStringLiteral("Prop"));
            writer.writeAttribute(QStringLiteral("id"), property.id);
            writer.writeAttribute(QStringLiteral("animated"),
                                  property.animated ? QStringLiteral("1") : QStringLiteral("0"));
            // Written for animated properties too, so the static value is not lost while keys are
            // in use.
            writer.writeStartElement(QStringLiteral("Static"));
            writeFxPropertyValueXml(writer, property.staticValue);
            writer.writeEndElement();
            for (const FxPropertyKey& key : property.keys) {
                writer.writeStartElement(QStringLiteral("Key"));
                writer.writeAttribute(QStringLiteral("f"), XmlNumber(key.frame));
                writer.writeAttribute(QStringLiteral("tween"), XmlNumber(key.tween));
                writeFxPropertyValueXml(writer, key.value);
                writer.writeEndElement();
            }
            writer.writeEndElement();
        }
        // The slot is the container's key and the link its value. A link not in force is dropped
        // here, so its slot has no entry after reading.
        for (auto link = clip.colorLinks.cbegin(); link != clip.colorLinks.cend(); ++link) {
            if (!link->inForce())
                continue;
            writer.writeStartElement(QStringLiteral("Link"));
            writer.writeAttribute(QStringLiteral("slot"), XmlNumber(link.key()));
            writer.writeAttribute(QStringLiteral("swatch"), link->swatchId);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// With nextId 3 and clips 1, 5 and 2, the counter starts at 3, stays for 1, rises to 6 for 5 and
// stays for 2. Clips keep the ids they were read with, duplicates included.
void readFxClipsXml(XmlReader& reader, std::vector<FxClip>& clips, int& nextClipId) {
    const XmlAttributes attributes = reader.attributes();
    // Replaces the caller's counter before the loop, so the clips raise it from the stored value.
    // A stored 0, negative or unreadable number becomes 1; without the attribute the caller's
    // value is the starting point.
    if (attributes.hasAttribute(QLatin1String("nextId")))
        nextClipId = std::max(1, attributeInt(attributes, QLatin1String("nextId")));
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Clip")) {
            reader.skipCurrentElement();
            continue;
        }
        FxClip clip = readClip(reader);
        // The largest id would leave no next id to raise to.
        if (clip.id >= nextClipId && clip.id < std::numeric_limits<int>::max())
            nextClipId = clip.id + 1;
        clips.push_back(std::move(clip));
    }
}
