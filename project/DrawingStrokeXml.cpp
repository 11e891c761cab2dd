#include "project/DrawingStrokeXml.h"

#include "assets/BrushTextureReference.h"
#include "assets/EmbeddedBrushAssets.h"
#include "assets/StrokeBrushSettingsXml.h"
#include "color/ColorXml.h"
#include "color/GradientXml.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "model/DrawingStroke.h"
#include "project/RecordNames.h"

#include "io/XmlReader.h"

#include <cmath>
#include <string_view>
#include <utility>

namespace {

using namespace XmlValues;

void writeReal(XmlWriter& writer, const char* name, double value) {
    writer.writeTextElement(QLatin1String(name), real(value));
}

// Left out where the reader gives back the one written.
void writeRealUnless(XmlWriter& writer, const char* name, double value, double missing) {
    if (!spelledAs(value, missing))
        writeReal(writer, name, value);
}

void writeCubicXml(XmlWriter& writer, int number, const ThickCubic& cubic, bool withPressures) {
    writer.writeStartElement(QLatin1String("Cubic"), number);
    writeReal(writer, "P0X", cubic.p0.x());
    writeReal(writer, "P0Y", cubic.p0.y());
    writeReal(writer, "CP1X", cubic.cp1.x());
    writeReal(writer, "CP1Y", cubic.cp1.y());
    writeReal(writer, "CP2X", cubic.cp2.x());
    writeReal(writer, "CP2Y", cubic.cp2.y());
    writeReal(writer, "P3X", cubic.p3.x());
    writeReal(writer, "P3Y", cubic.p3.y());
    if (withPressures) {
        // The reader gives 1 for a missing end, and puts a missing control on
        // the line between the ends: a control at 1 is left out only between
        // ends at 1.
        const bool endsAtOne = spelledAs(cubic.pressure0, 1.0) && spelledAs(cubic.pressure1, 1.0);
        writeRealUnless(writer, "Pressure0", cubic.pressure0, 1.0);
        for (const auto& [name, control] : {std::pair{"PressureCp1", cubic.pressureCp1},
                                            std::pair{"PressureCp2", cubic.pressureCp2}}) {
            if (endsAtOne)
                writeRealUnless(writer, name, control, 1.0);
            else
                writeReal(writer, name, control);
        }
        writeRealUnless(writer, "Pressure1", cubic.pressure1, 1.0);
        if (cubic.cornerP0)
            writer.writeTextElement(QStringLiteral("CornerP0"), QStringLiteral("true"));
        if (cubic.cornerP3)
            writer.writeTextElement(QStringLiteral("CornerP3"), QStringLiteral("true"));
    }
    writer.writeEndElement();
}

// A cubic's children. Names are told apart before the text is read: the
// reader's name view lasts only until it moves on.
enum class CubicChild {
    P0X,
    P0Y,
    Cp1X,
    Cp1Y,
    Cp2X,
    Cp2Y,
    P3X,
    P3Y,
    Pressure0,
    PressureCp1,
    PressureCp2,
    Pressure1,
    CornerP0,
    CornerP3,
    Other
};

CubicChild cubicChild(const XmlString& name) {
    // Names are valid UTF-8 and these are ASCII: equal bytes are equal names.
    static constexpr std::pair<std::string_view, CubicChild> children[] = {
        {"P0X", CubicChild::P0X},
        {"P0Y", CubicChild::P0Y},
        {"CP1X", CubicChild::Cp1X},
        {"CP1Y", CubicChild::Cp1Y},
        {"CP2X", CubicChild::Cp2X},
        {"CP2Y", CubicChild::Cp2Y},
        {"P3X", CubicChild::P3X},
        {"P3Y", CubicChild::P3Y},
        {"Pressure0", CubicChild::Pressure0},
        {"PressureCp1", CubicChild::PressureCp1},
        {"PressureCp2", CubicChild::PressureCp2},
        {"Pressure1", CubicChild::Pressure1},
        {"CornerP0", CubicChild::CornerP0},
        {"CornerP3", CubicChild::CornerP3},
    };
    const QByteArrayView bytes = name.bytes();
    // The eight points, nearly every child, told by their bytes at once.
    const auto axis = [](char c, CubicChild x) {
        return c == 'X' ? x : c == 'Y' ? CubicChild(int(x) + 1) : CubicChild::Other;
    };
    if (bytes.size() == 3 && bytes[0] == 'P')
        return bytes[1] == '0'   ? axis(bytes[2], CubicChild::P0X)
               : bytes[1] == '3' ? axis(bytes[2], CubicChild::P3X)
                                 : CubicChild::Other;
    if (bytes.size() == 4 && bytes[0] == 'C' && bytes[1] == 'P')
        return bytes[2] == '1'   ? axis(bytes[3], CubicChild::Cp1X)
               : bytes[2] == '2' ? axis(bytes[3], CubicChild::Cp2X)
                                 : CubicChild::Other;
    const std::string_view text(bytes.data(), size_t(bytes.size()));
    for (const auto& [childName, child] : children) {
        if (text == childName)
            return child;
    }
    return CubicChild::Other;
}

// The numbers writeCubicXml() writes, in its order: the points, then the
// pressures it leaves out at 1.
const XmlTag kCubicNumbers[] = {XmlTag("P0X"),         XmlTag("P0Y"),         XmlTag("CP1X"),
                                XmlTag("CP1Y"),        XmlTag("CP2X"),        XmlTag("CP2Y"),
                                XmlTag("P3X"),         XmlTag("P3Y"),         XmlTag("Pressure0"),
                                XmlTag("PressureCp1"), XmlTag("PressureCp2"), XmlTag("Pressure1")};
constexpr qsizetype kCubicPoints = 8;
constexpr quint32 kReadPressureCp1 = 1u << 9;
constexpr quint32 kReadPressureCp2 = 1u << 10;

// The children the writer's order did not cover, read one by one from
// wherever that read stopped, as if all had been read so.
void readCubicChildren(XmlReader& reader, bool withPressures, ThickCubic& cubic, bool& hasCp1,
                       bool& hasCp2) {
    TextBuffer buffer;
    for (;;) {
        // Nearly every child is a plain value, read in one step; the name is
        // told before any other step moves the bytes it views.
        XmlString name;
        XmlString value;
        CubicChild child = CubicChild::Other;
        if (reader.readValueChild(name, value)) {
            child = cubicChild(name);
        } else if (reader.readNextStartElement()) {
            child = cubicChild(reader.name());
            value = readText(reader, buffer);
        } else {
            break;
        }
        const auto number = [&value] { return toReal(value); };
        switch (child) {
        case CubicChild::P0X:
            cubic.p0.setX(number());
            break;
        case CubicChild::P0Y:
            cubic.p0.setY(number());
            break;
        case CubicChild::Cp1X:
            cubic.cp1.setX(number());
            break;
        case CubicChild::Cp1Y:
            cubic.cp1.setY(number());
            break;
        case CubicChild::Cp2X:
            cubic.cp2.setX(number());
            break;
        case CubicChild::Cp2Y:
            cubic.cp2.setY(number());
            break;
        case CubicChild::P3X:
            cubic.p3.setX(number());
            break;
        case CubicChild::P3Y:
            cubic.p3.setY(number());
            break;
        case CubicChild::Other:
            break;
        default:
            if (!withPressures)
                break;
            if (child == CubicChild::Pressure0) {
                cubic.pressure0 = number();
            } else if (child == CubicChild::PressureCp1) {
                cubic.pressureCp1 = number();
                hasCp1 = true;
            } else if (child == CubicChild::PressureCp2) {
                cubic.pressureCp2 = number();
                hasCp2 = true;
            } else if (child == CubicChild::Pressure1) {
                cubic.pressure1 = number();
            } else {
                const bool on = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                (child == CubicChild::CornerP0 ? cubic.cornerP0 : cubic.cornerP3) = on;
            }
            break;
        }
    }
}

// Read into a cubic made in its list, at its defaults.
void readCubicXml(XmlReader& reader, bool withPressures, ThickCubic& cubic) {
    // The numbers as the writer writes them in one pass, and the end tag
    // right after them; anything else is read child by child.
    double* const numbers[] = {&cubic.p0.rx(),     &cubic.p0.ry(),     &cubic.cp1.rx(),
                               &cubic.cp1.ry(),    &cubic.cp2.rx(),    &cubic.cp2.ry(),
                               &cubic.p3.rx(),     &cubic.p3.ry(),     &cubic.pressure0,
                               &cubic.pressureCp1, &cubic.pressureCp2, &cubic.pressure1};
    const quint32 read = reader.readRealChildrenInOrder(
        kCubicNumbers, numbers, withPressures ? qsizetype(std::size(kCubicNumbers)) : kCubicPoints);
    bool hasCp1 = read & kReadPressureCp1;
    bool hasCp2 = read & kReadPressureCp2;
    if (!reader.readEndOfElement())
        readCubicChildren(reader, withPressures, cubic, hasCp1, hasCp2);
    // Control pressures missing from older files lie on the line between the ends.
    const double span = cubic.pressure1 - cubic.pressure0;
    if (!hasCp1)
        cubic.pressureCp1 = cubic.pressure0 + span / 3.0;
    if (!hasCp2)
        cubic.pressureCp2 = cubic.pressure0 + 2.0 * span / 3.0;
}

void writeFillTextureXml(XmlWriter& writer, const FillTextureSettings& texture) {
    writer.writeTextElement(QStringLiteral("FillTexture"), XmlNumber(texture.textureId));
    writeRealUnless(writer, "FillTextureScale", texture.scale, 128.0);
    writeRealUnless(writer, "FillTextureScaleX", texture.scaleX, 1.0);
    writeRealUnless(writer, "FillTextureScaleY", texture.scaleY, 1.0);
    writeRealUnless(writer, "FillTextureRotation", texture.rotation, 0.0);
    if (texture.tintWithFillColor)
        writer.writeTextElement(QStringLiteral("FillTextureTintWithFillColor"),
                                QStringLiteral("true"));
    writeRealUnless(writer, "FillTextureBrightness", texture.brightness, 1.0);
    writeRealUnless(writer, "FillTextureContrast", texture.contrast, 1.0);
    writeRealUnless(writer, "FillTextureSaturation", texture.saturation, 1.0);
    writeRealUnless(writer, "FillTextureStrength", texture.strength, 1.0);
}

// The fill-texture children; false for any other name.
bool readFillTextureChild(const QString& name, const QString& value, FillTextureSettings& texture) {
    const double number = toReal(value);
    if (name == QLatin1String("FillTexture"))
        texture.textureId = embeddedLoadIndex(toInt(value));
    else if (name == QLatin1String("FillTextureScale"))
        texture.scale = number;
    else if (name == QLatin1String("FillTextureScaleX"))
        texture.scaleX = number;
    else if (name == QLatin1String("FillTextureScaleY"))
        texture.scaleY = number;
    else if (name == QLatin1String("FillTextureRotation"))
        texture.rotation = number;
    else if (name == QLatin1String("FillTextureTintWithFillColor"))
        texture.tintWithFillColor = isNotFalse(value);
    else if (name == QLatin1String("FillTextureBrightness"))
        texture.brightness = number;
    else if (name == QLatin1String("FillTextureContrast"))
        texture.contrast = number;
    else if (name == QLatin1String("FillTextureSaturation"))
        texture.saturation = number;
    else if (name == QLatin1String("FillTextureStrength"))
        texture.strength = number;
    else
        return false;
    return true;
}

void writeStrokeXml(XmlWriter& writer, int index, const DrawingStroke& stroke) {
    writer.writeStartElement(QLatin1String("DrawingStroke"), index);
    if (!stroke.strokeId.isEmpty())
        writer.writeTextElement(QStringLiteral("StrokeId"), stroke.strokeId);
    if (stroke.hasColor || stroke.colorLink->linked)
        writeColorXml(writer, QStringLiteral("Color"), stroke.color, stroke.colorLink);
    if (stroke.hasBrush) {
        writeBrushTextureReferenceXml(writer, QStringLiteral("BrushTexture"),
                                      stroke.brush->brushIndex);
        writeStrokeBrushSettingsXml(writer, stroke.brush, QStringLiteral("Brush"));
    }
    if (stroke.hasThickness)
        writeReal(writer, "Thickness", stroke.thickness);
    if (stroke.filled)
        writer.writeTextElement(QStringLiteral("Filled"), QStringLiteral("true"));
    if (stroke.closed)
        writer.writeTextElement(QStringLiteral("Closed"), QStringLiteral("true"));
    if (stroke.joinStyle != 0)
        writer.writeTextElement(QStringLiteral("JoinStyle"), XmlNumber(stroke.joinStyle));
    if (stroke.hasFill || stroke.fillLink->linked)
        writePaintXml(writer, QStringLiteral("FillGradient"), stroke.fillGradient, stroke.fillLink);
    if (stroke.hasFillPaintMode && stroke.fillPaintMode != 0)
        writer.writeTextElement(QStringLiteral("FillPaintMode"), XmlNumber(stroke.fillPaintMode));
    if (stroke.hasFillTexture && stroke.fillTexture->textureId > 0)
        writeFillTextureXml(writer, stroke.fillTexture);
    for (size_t i = 0; i < stroke.cubics.size(); ++i)
        writeCubicXml(writer, int(i), stroke.cubics[i], true);
    for (size_t h = 0; h < stroke.holes.size(); ++h) {
        if (stroke.holes[h].empty())
            continue;
        writer.writeStartElement(QLatin1String("HoleContour"), int(h));
        for (size_t i = 0; i < stroke.holes[h].size(); ++i)
            writeCubicXml(writer, int(i), stroke.holes[h][i], false);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

} // namespace

void writeDrawingStrokesXml(XmlWriter& writer, const std::vector<DrawingStroke>& strokes) {
    for (size_t i = 0; i < strokes.size(); ++i)
        writeStrokeXml(writer, int(i), strokes[i]);
}

// The most cubics whose room a reading thread keeps between strokes, and the
// most a stroke's list is first made for.
constexpr size_t kKeptCubics = 4096;

namespace {

// Where a stroke's cubics are read. Frame after frame draws the same strokes,
// so the stroke's own list is made at the count the thread read last and
// filled in place. A stroke that outgrows it goes on in room the thread keeps
// and is copied to its list once, at the size it needs, as is one that fills
// less: no stroke keeps room it does not use, nor pays twice for a miss.
class CubicRoom {
public:
    explicit CubicRoom(std::vector<ThickCubic>& list)
        : m_list(list) {
        m_list.reserve(m_list.size() + lastCount());
    }
    ThickCubic& next() {
        if (!m_spilled && m_list.size() == m_list.capacity()) {
            room().assign(m_list.begin(), m_list.end());
            m_spilled = true;
        }
        // Copied from a made one: a cubic made in the list is zeroed whole
        // before its fields are set.
        static constexpr ThickCubic kFresh;
        return (m_spilled ? room() : m_list).emplace_back(kFresh);
    }
    // The list at its size; what the thread keeps for the next stroke.
    void finish() {
        std::vector<ThickCubic>& kept = room();
        if (m_spilled) {
            m_list.assign(kept.begin(), kept.end());
            kept.clear();
            // A rare long stroke's room is not kept for the thread's life.
            if (kept.capacity() > kKeptCubics)
                std::vector<ThickCubic>().swap(kept);
        } else if (m_list.capacity() > m_list.size()) {
            m_list.shrink_to_fit();
        }
        lastCount() = std::min(m_list.size(), kKeptCubics);
    }

private:
    static std::vector<ThickCubic>& room() {
        thread_local std::vector<ThickCubic> kept;
        return kept;
    }
    static size_t& lastCount() {
        thread_local size_t count = 0;
        return count;
    }

    std::vector<ThickCubic>& m_list;
    bool m_spilled = false;
};

} // namespace

bool readDrawingStrokeXml(XmlReader& reader, DrawingStroke& stroke) {
    CubicRoom cubics(stroke.cubics);
    while (reader.readNextStartElement()) {
        // The cubics, most of a stroke's children, are told by the name's bytes.
        if (startsWithRecordName(reader.name().bytes(), "Cubic")) {
            readCubicXml(reader, true, cubics.next());
            continue;
        }
        if (reader.name() == QLatin1String("Color")) {
            const SwatchLink link = readLinkedColorAttributes(reader.attributes());
            TextBuffer buffer;
            stroke.color = toColor(readText(reader, buffer));
            stroke.hasColor = stroke.color.isValid();
            if (link.linked)
                stroke.colorLink.edit().link(link.swatchId);
            continue;
        }
        const QString name = reader.name().toString();
        if (name.startsWith(QLatin1String("HoleContour"))) {
            std::vector<ThickCubic> hole;
            while (reader.readNextStartElement()) {
                if (reader.name().startsWith(QLatin1String("Cubic")))
                    readCubicXml(reader, false, hole.emplace_back());
                else
                    reader.skipCurrentElement();
            }
            hole.shrink_to_fit();
            if (!hole.empty())
                stroke.holes.push_back(std::move(hole));
        } else if (name == QLatin1String("FillGradient")) {
            const SwatchLink link = readLinkedColorAttributes(reader.attributes());
            stroke.fillGradient = readGradientElement(reader);
            stroke.hasFill = true;
            if (link.linked)
                stroke.fillLink.edit().link(link.swatchId);
        } else if (name == QLatin1String("BrushTexture")) {
            const XmlAttributes attributes = reader.attributes();
            stroke.brush.edit().brushIndex = readBrushTextureReferenceXml(attributes, text(reader));
            stroke.hasBrush = true;
        } else if (name.startsWith(QLatin1String("Brush"))) {
            if (readStrokeBrushSettingsXml(stroke.brush.edit(), name, text(reader)))
                stroke.hasBrush = true;
        } else {
            const QString value = text(reader);
            if (name == QLatin1String("StrokeId")) {
                stroke.strokeId = value;
            } else if (name == QLatin1String("Thickness")) {
                stroke.thickness = toReal(value);
                stroke.hasThickness = true;
            } else if (name == QLatin1String("Filled")) {
                stroke.filled = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (name == QLatin1String("Closed")) {
                stroke.closed = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (name == QLatin1String("JoinStyle")) {
                stroke.joinStyle = toInt(value);
            } else if (name == QLatin1String("FillPaintMode")) {
                stroke.fillPaintMode = toInt(value);
                stroke.hasFillPaintMode = true;
            } else if (FillTextureSettings texture = stroke.fillTexture;
                       readFillTextureChild(name, value, texture)) {
                stroke.fillTexture = texture;
                stroke.hasFillTexture = true;
            }
        }
    }
    cubics.finish();
    stroke.holes.shrink_to_fit();
    return !stroke.cubics.empty();
}
