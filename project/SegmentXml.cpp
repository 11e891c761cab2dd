#include "project/SegmentXml.h"

#include "color/ColorXml.h"
#include "io/XmlWriter.h"
#include "model/Figure.h"
#include "morphs/MorphXml.h"
#include "project/DrawingStrokeXml.h"
#include "project/GradientXml.h"
#include "project/XmlValues.h"

#include <QHash>
#include "io/XmlReader.h"

#include <cmath>

namespace {

// The text's number; a text that reads as infinite or not-a-number clears
// `finite` (and reads as 0, like any other text that is no number).
double finiteReal(const QString& text, bool& finite) {
    bool ok = false;
    const double raw = text.trimmed().toDouble(&ok);
    if (!ok)
        return 0.0;
    if (!std::isfinite(raw)) {
        finite = false;
        return 0.0;
    }
    return raw;
}

using namespace XmlValues;

const QColor kBlack(0, 0, 0);

struct SegmentWriter {
    XmlWriter& writer;

    void real(const char* name, double value) {
        writer.writeTextElement(QLatin1String(name), XmlValues::real(value));
    }
    void realIf(const char* name, double value, double fallback) {
        if (value != fallback)
            real(name, value);
    }
    void integer(const char* name, int value) {
        writer.writeTextElement(QLatin1String(name), XmlNumber(value));
    }
    void flagIf(const char* name, bool value) {
        if (value)
            writer.writeTextElement(QLatin1String(name), QStringLiteral("true"));
    }
};

// The end colour the segment keeps: a gradient's last stop, else the stored one.
QColor storedEndColor(const Segment& segment) {
    return segment.gradient.isGradient() ? segment.gradient.lastColor() : segment.gradientEndColor;
}

void writeSkinBonesXml(SegmentWriter& out, const Segment& segment) {
    XmlWriter& writer = out.writer;
    writer.writeStartElement(QStringLiteral("SkinBones"));
    out.flagIf("CurvedChain", segment.curvedChain);
    if (segment.flexiSolver)
        writer.writeTextElement(QStringLiteral("SkinSolver"), QStringLiteral("flexi"));
    if (segment.hasPicture) {
        out.real("PictureX", segment.pictureVector.x());
        out.real("PictureY", segment.pictureVector.y());
        out.real("PictureOriginX", segment.pictureOrigin.x());
        out.real("PictureOriginY", segment.pictureOrigin.y());
    }
    if (segment.hasRigidity()) {
        const QByteArray raw(reinterpret_cast<const char*>(segment.rigidity.data()),
                             qsizetype(segment.rigidity.size()));
        writer.writeTextElement(QStringLiteral("Rigidity"), QString::fromLatin1(raw.toBase64()));
    }
    for (const SegmentSkinBone& bone : segment.skinBones) {
        writer.writeStartElement(QStringLiteral("Bone"));
        out.integer("Id", bone.segmentId);
        out.real("StartX", bone.start.x());
        out.real("StartY", bone.start.y());
        out.real("EndX", bone.end.x());
        out.real("EndY", bone.end.y());
        if (!bone.included)
            writer.writeTextElement(QStringLiteral("Included"), QStringLiteral("false"));
        if (bone.strength > 0)
            out.real("Strength", bone.strength);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void writeSegmentXml(XmlWriter& writer, int number, Segment segment) {
    SegmentWriter out{writer};
    writer.writeStartElement(QStringLiteral("Segment") + QString::number(number));
    if (segment.color != kBlack || segment.colorLink.linked)
        writeColorXml(writer, QStringLiteral("Color"), segment.color, segment.colorLink);
    if (storedEndColor(segment) != kBlack)
        writer.writeTextElement(QStringLiteral("GradientColor"), color(storedEndColor(segment)));
    if (segment.gradient.isGradient() || segment.gradientLink.linked)
        writePaintXml(writer, QStringLiteral("SegmentGradient"), segment.gradient,
                      segment.gradientLink);
    if (segment.fillColor != kBlack || segment.fillLink.linked)
        writeColorXml(writer, QStringLiteral("FillColor"), segment.fillColor, segment.fillLink);
    out.realIf("Thickness", segment.thickness, 1.0);
    out.integer("Id", segment.id);
    out.integer("Parent", segment.parent);
    out.integer("Type", segment.type);
    out.realIf("Curve", segment.curve, 0.0);
    out.realIf("Ratio", segment.ratio, 1.0);
    out.realIf("TaperStart", segment.taperStart, 1.0);
    out.realIf("TaperEnd", segment.taperEnd, 1.0);
    out.realIf("TaperMiddle", segment.taperMiddle, 1.0);
    out.flagIf("UseSegmentColor", segment.useSegmentColor);
    out.flagIf("UseGradient", segment.gradient.isGradient());
    out.flagIf("Filled", segment.filled);
    out.flagIf("Static", segment.isStatic);
    out.flagIf("ClipToParent", segment.clipToParent);
    if (segment.clipTargetId >= 0)
        out.integer("ClipTargetId", segment.clipTargetId);
    out.flagIf("ClipsChildren", segment.clipsChildren);
    out.flagIf("ClipMaskOnly", segment.clipMaskOnly);
    if (segment.clipMaskMode == 1)
        writer.writeTextElement(QStringLiteral("ClipMaskMode"), QStringLiteral("FillOnly"));
    out.flagIf("DrawOver", segment.drawOver);
    out.flagIf("IgnoreFillOnly", segment.ignoreFillOnly);
    out.flagIf("Anchor", segment.anchor);
    out.flagIf("FixedAngle", segment.fixedAngle);
    out.flagIf("Smart", segment.smart);
    out.flagIf("Stretch", segment.stretch);
    out.flagIf("DontRotateChildren", segment.dontRotateChildren);
    out.flagIf("Rubber", segment.rubber);
    out.realIf("RubberBend", segment.rubberBend, 3.0);
    out.flagIf("Dynamics", segment.dynamics);
    out.realIf("DynamicsWeight", segment.dynamicsWeight, 8.0);
    out.realIf("DynamicsTension", segment.dynamicsTension, 4.0);
    out.realIf("DynamicsDamping", segment.dynamicsDamping, 5.0);
    out.realIf("ParentRatio", segment.parentRatio, 0.0);
    out.realIf("ParentSideDistance", segment.parentSideDistance, 0.0);
    out.flagIf("Bendy", segment.bendy);
    if (segment.imageGroupId != -1)
        out.integer("ImageGroupId", segment.imageGroupId);
    if (segment.segGroupId != -1) {
        out.integer("SegGroupId", segment.segGroupId);
        out.integer("SegGroupFrame", segment.segGroupFrame);
        out.flagIf("BlendGroupFrames", segment.blendGroupFrames);
        if (!fuzzyZero(segment.lookOffset.x()) || !fuzzyZero(segment.lookOffset.y())) {
            out.real("LookOffsetX", segment.lookOffset.x());
            out.real("LookOffsetY", segment.lookOffset.y());
        }
        writeMorphWeights(writer, segment.morphWeights);
    }
    out.real("ImageStartPointX", segment.imageStart.x());
    out.real("ImageStartPointY", segment.imageStart.y());
    out.real("ImageEndPointX", segment.imageEnd.x());
    out.real("ImageEndPointY", segment.imageEnd.y());
    if (!segment.skinBones.empty())
        writeSkinBonesXml(out, segment);
    if (std::abs(segment.meshEdge - 24.0) > 0.01)
        out.real("MeshEdge", segment.meshEdge);
    if (segment.imageIndex != 0)
        out.integer("ImageIndex", segment.imageIndex);
    out.flagIf("FlippedV", segment.flippedV);
    out.flagIf("FlippedH", segment.flippedH);
    if (segment.capStyle != 0)
        out.integer("CapStyle", segment.capStyle);
    if (segment.curveGeometry != 0) {
        out.integer("CurveGeometry", segment.curveGeometry);
        out.real("BezierCp1X", segment.bezierCp1.x());
        out.real("BezierCp1Y", segment.bezierCp1.y());
        if (segment.curveGeometry == 2) {
            out.real("BezierCp2X", segment.bezierCp2.x());
            out.real("BezierCp2Y", segment.bezierCp2.y());
        }
        if (segment.bezierHandleMode != 0)
            out.integer("BezierHandleMode", segment.bezierHandleMode);
    }
    if (!segment.drawingStrokes.empty()) {
        if (segment.inkLocalSpace) {
            writer.writeTextElement(QStringLiteral("InkLocalSpace"), QStringLiteral("true"));
            out.real("InkRestBoundsW", segment.inkRestBounds.width());
            out.real("InkRestBoundsH", segment.inkRestBounds.height());
        }
        writeDrawingStrokesXml(writer, segment.drawingStrokes);
    }
    out.real("Length", segment.length);
    out.real("Angle", segment.updateAngle());
    writer.writeEndElement();
}

// The most skin bones a host keeps when read.
constexpr std::size_t MaxSkinBones = 256;

void readSkinBonesXml(XmlReader& reader, Segment& segment) {
    std::vector<SegmentSkinBone> bones;
    bool curvedChain = false;
    bool flexi = false;
    std::vector<std::uint8_t> rigidity;
    QPointF picture;
    QPointF origin;
    bool pictureRead = false;
    bool pictureFinite = true;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        if (name == QLatin1String("Bone")) {
            SegmentSkinBone bone;
            bone.start = QPointF(0.5, 0.0);
            bone.end = QPointF(0.5, 1.0);
            bone.strength = 0.0;
            bool finite = true;
            while (reader.readNextStartElement()) {
                const QString child = reader.name().toString();
                const QString value = text(reader);
                if (child == QLatin1String("Id"))
                    bone.segmentId = toInt(value);
                else if (child == QLatin1String("StartX"))
                    bone.start.setX(finiteReal(value, finite));
                else if (child == QLatin1String("StartY"))
                    bone.start.setY(finiteReal(value, finite));
                else if (child == QLatin1String("EndX"))
                    bone.end.setX(finiteReal(value, finite));
                else if (child == QLatin1String("EndY"))
                    bone.end.setY(finiteReal(value, finite));
                else if (child == QLatin1String("Included"))
                    bone.included = isNotFalse(value);
                else if (child == QLatin1String("Strength"))
                    bone.strength = finiteReal(value, finite);
            }
            // A bone placed by non-finite numbers is refused rather than
            // moved to 0; a host keeps at most MaxSkinBones bones.
            if (finite && bones.size() < MaxSkinBones)
                bones.push_back(bone);
            continue;
        }
        const QString value = text(reader);
        if (name == QLatin1String("CurvedChain")) {
            curvedChain = isNotFalse(value);
        } else if (name == QLatin1String("SkinSolver")) {
            flexi = value == QLatin1String("flexi") || value == QLatin1String("legacy");
        } else if (name == QLatin1String("PictureX")) {
            picture.setX(finiteReal(value, pictureFinite));
            pictureRead = true;
        } else if (name == QLatin1String("PictureY")) {
            picture.setY(finiteReal(value, pictureFinite));
            pictureRead = true;
        } else if (name == QLatin1String("PictureOriginX")) {
            origin.setX(finiteReal(value, pictureFinite));
            pictureRead = true;
        } else if (name == QLatin1String("PictureOriginY")) {
            origin.setY(finiteReal(value, pictureFinite));
            pictureRead = true;
        } else if (name == QLatin1String("Rigidity")) {
            const QByteArray bytes = QByteArray::fromBase64(value.toLatin1());
            if (bytes.size() == Segment::RigiditySize)
                rigidity.assign(bytes.begin(), bytes.end());
        }
    }
    segment.skinBones = std::move(bones);
    segment.curvedChain = curvedChain;
    segment.flexiSolver = flexi;
    segment.rigidity = std::move(rigidity);
    if (pictureRead && pictureFinite) {
        segment.hasPicture = true;
        segment.pictureVector = picture;
        segment.pictureOrigin = origin;
    }
}

// Children whose value is plain text; false for any other name.
bool readSegmentValue(const QString& name, const XmlString& value, Segment& segment) {
    // Parsed only as the child needs.
    const auto number = [value] { return toReal(value); };
    const auto integer = [value] { return toInt(value); };
    static const QHash<QString, bool Segment::*> flags = {
        {QStringLiteral("UseSegmentColor"), &Segment::useSegmentColor},
        {QStringLiteral("Filled"), &Segment::filled},
        {QStringLiteral("Static"), &Segment::isStatic},
        {QStringLiteral("ClipToParent"), &Segment::clipToParent},
        {QStringLiteral("ClipsChildren"), &Segment::clipsChildren},
        {QStringLiteral("ClipMaskOnly"), &Segment::clipMaskOnly},
        {QStringLiteral("DrawOver"), &Segment::drawOver},
        {QStringLiteral("IgnoreFillOnly"), &Segment::ignoreFillOnly},
        {QStringLiteral("FixedAngle"), &Segment::fixedAngle},
        {QStringLiteral("Smart"), &Segment::smart},
        {QStringLiteral("Stretch"), &Segment::stretch},
        {QStringLiteral("DontRotateChildren"), &Segment::dontRotateChildren},
        {QStringLiteral("Rubber"), &Segment::rubber},
        {QStringLiteral("Dynamics"), &Segment::dynamics},
        {QStringLiteral("Bendy"), &Segment::bendy},
        {QStringLiteral("BlendGroupFrames"), &Segment::blendGroupFrames},
        {QStringLiteral("FlippedV"), &Segment::flippedV},
        {QStringLiteral("FlippedH"), &Segment::flippedH},
    };
    static const QHash<QString, double Segment::*> reals = {
        {QStringLiteral("Curve"), &Segment::curve},
        {QStringLiteral("Ratio"), &Segment::ratio},
        {QStringLiteral("TaperStart"), &Segment::taperStart},
        {QStringLiteral("TaperEnd"), &Segment::taperEnd},
        {QStringLiteral("TaperMiddle"), &Segment::taperMiddle},
        {QStringLiteral("RubberBend"), &Segment::rubberBend},
        {QStringLiteral("DynamicsWeight"), &Segment::dynamicsWeight},
        {QStringLiteral("DynamicsTension"), &Segment::dynamicsTension},
        {QStringLiteral("DynamicsSpring"), &Segment::dynamicsTension},
        {QStringLiteral("DynamicsDamping"), &Segment::dynamicsDamping},
        {QStringLiteral("ParentRatio"), &Segment::parentRatio},
        {QStringLiteral("Length"), &Segment::length},
    };
    static const QHash<QString, int Segment::*> integers = {
        {QStringLiteral("Id"), &Segment::id},
        {QStringLiteral("Parent"), &Segment::parent},
        {QStringLiteral("Type"), &Segment::type},
        {QStringLiteral("ClipTargetId"), &Segment::clipTargetId},
        {QStringLiteral("ImageGroupId"), &Segment::imageGroupId},
        {QStringLiteral("SegGroupId"), &Segment::segGroupId},
        {QStringLiteral("SegGroupFrame"), &Segment::segGroupFrame},
        {QStringLiteral("ImageIndex"), &Segment::imageIndex},
        {QStringLiteral("CapStyle"), &Segment::capStyle},
    };
    if (const auto it = flags.constFind(name); it != flags.cend())
        segment.*(*it) = isNotFalse(value);
    else if (const auto it = reals.constFind(name); it != reals.cend())
        segment.*(*it) = number();
    else if (const auto it = integers.constFind(name); it != integers.cend())
        segment.*(*it) = integer();
    else if (name == QLatin1String("GradientColor"))
        segment.setGradientEndColor(QColor(value.toString()));
    else if (name == QLatin1String("UseGradient"))
        segment.setGradientEnabled(isNotFalse(value));
    else if (name == QLatin1String("Thickness")) {
        double thickness = 0;
        if (readFiniteReal(value, thickness))
            segment.thickness = thickness;
    } else if (name == QLatin1String("ClipMaskMode"))
        segment.clipMaskMode = value.compare(QLatin1String("FillOnly"), Qt::CaseInsensitive) == 0 ||
                                       value == QLatin1String("1")
                                   ? 1
                                   : 0;
    else if (name == QLatin1String("Anchor"))
        segment.anchor = true; // present means set, whatever the text
    else if (name == QLatin1String("DynamicsTorque"))
        segment.dynamicsWeight = 10.0 - number();
    else if (name == QLatin1String("ParentSideDistance"))
        segment.setParentSideDistance(number());
    else if (name == QLatin1String("LookOffsetX"))
        segment.lookOffset.setX(number());
    else if (name == QLatin1String("LookOffsetY"))
        segment.lookOffset.setY(number());
    else if (name == QLatin1String("ImageStartPointX"))
        segment.imageStart.setX(number());
    else if (name == QLatin1String("ImageStartPointY"))
        segment.imageStart.setY(number());
    else if (name == QLatin1String("ImageEndPointX"))
        segment.imageEnd.setX(number());
    else if (name == QLatin1String("ImageEndPointY"))
        segment.imageEnd.setY(number());
    else if (name == QLatin1String("MeshEdge"))
        segment.meshEdge = std::clamp(number(), 10.0, 32.0);
    else if (name == QLatin1String("CurveGeometry"))
        segment.setCurveGeometry(integer());
    else if (name == QLatin1String("BezierCp1X"))
        segment.bezierCp1.setX(number());
    else if (name == QLatin1String("BezierCp1Y"))
        segment.bezierCp1.setY(number());
    else if (name == QLatin1String("BezierCp2X"))
        segment.bezierCp2.setX(number());
    else if (name == QLatin1String("BezierCp2Y"))
        segment.bezierCp2.setY(number());
    else if (name == QLatin1String("BezierHandleMode"))
        segment.setBezierHandleMode(integer());
    else if (name == QLatin1String("InkLocalSpace"))
        segment.inkLocalSpace = isTrue(value);
    else if (name == QLatin1String("InkRestBoundsW"))
        segment.inkRestBounds.setWidth(number());
    else if (name == QLatin1String("InkRestBoundsH"))
        segment.inkRestBounds.setHeight(number());
    else
        return false;
    return true;
}

} // namespace

void writeFigureSegmentsXml(XmlWriter& writer, const Figure& figure) {
    int number = 0;
    for (const Segment& segment : figure.segments)
        if (!segment.polyfillPlaceholder)
            writeSegmentXml(writer, number++, segment);
}

void readSegmentXml(XmlReader& reader, Figure& figure) {
    Segment segment;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        if (name == QLatin1String("Color") || name == QLatin1String("FillColor") ||
            name == QLatin1String("SegmentGradient")) {
            const SwatchLink link = readLinkedColorAttributes(reader.attributes());
            if (name == QLatin1String("SegmentGradient")) {
                segment.setGradient(readGradientXml(reader));
                segment.useSegmentColor = true;
                if (link.linked)
                    segment.gradientLink.link(link.swatchId);
            } else if (name == QLatin1String("Color")) {
                segment.setColor(QColor(text(reader)));
                if (link.linked)
                    segment.colorLink.link(link.swatchId);
            } else {
                segment.setFillColor(QColor(text(reader)));
                if (link.linked)
                    segment.fillLink.link(link.swatchId);
            }
        } else if (name == QLatin1String("SkinBones")) {
            readSkinBonesXml(reader, segment);
        } else if (name == QLatin1String("MorphWeights")) {
            readMorphWeights(reader, segment.morphWeights);
        } else if (name.startsWith(QLatin1String("DrawingStroke"))) {
            DrawingStroke stroke;
            if (readDrawingStrokeXml(reader, stroke))
                segment.drawingStrokes.push_back(std::move(stroke));
        } else if (name == QLatin1String("Angle")) {
            segment.angle = toReal(text(reader));
            segment.updateVector();
            figure.appendSegment(segment);
        } else {
            // Reading the text consumes an unknown child whole.
            TextBuffer buffer;
            readSegmentValue(name, readText(reader, buffer), segment);
        }
    }
}
