#include "project/SegmentXml.h"

#include "color/ColorXml.h"
#include "color/GradientXml.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "model/Figure.h"
#include "morphs/MorphXml.h"
#include "project/DrawingStrokeXml.h"
#include "project/RecordNames.h"

#include "io/XmlReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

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
        if (!spelledAs(value, fallback))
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
    return segment.gradient.isGradient() ? segment.gradient.lastColor()
                                         : segment.gradientEndColor();
}

void writeSkinBonesXml(SegmentWriter& out, const Segment& segment) {
    XmlWriter& writer = out.writer;
    writer.writeStartElement(QStringLiteral("SkinBones"));
    out.flagIf("CurvedChain", segment.curvedChain);
    if (segment.flexiSolver)
        writer.writeTextElement(QStringLiteral("SkinSolver"), QStringLiteral("flexi"));
    if (segment.hasPicture) {
        out.real("PictureX", segment.picture().vector.x());
        out.real("PictureY", segment.picture().vector.y());
        out.real("PictureOriginX", segment.picture().origin.x());
        out.real("PictureOriginY", segment.picture().origin.y());
    }
    if (segment.hasRigidity()) {
        const QByteArray raw(reinterpret_cast<const char*>(segment.rigidity().data()),
                             qsizetype(segment.rigidity().size()));
        writer.writeTextElement(QStringLiteral("Rigidity"), QString::fromLatin1(raw.toBase64()));
    }
    for (const SegmentSkinBone& bone : segment.skinBones()) {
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

void writeSegmentXml(XmlWriter& writer, int number, const Segment& segment) {
    SegmentWriter out{writer};
    writer.writeStartElement(QLatin1String("Segment"), number);
    if (segment.color != kBlack || segment.colorLink().linked)
        writeColorXml(writer, QStringLiteral("Color"), segment.color, segment.colorLink());
    if (storedEndColor(segment) != kBlack)
        writer.writeTextElement(QStringLiteral("GradientColor"), color(storedEndColor(segment)));
    if (segment.gradient.isGradient() || segment.gradientLink().linked)
        writePaintXml(writer, QStringLiteral("SegmentGradient"), segment.gradient,
                      segment.gradientLink());
    if (segment.fillColor() != kBlack || segment.fillLink().linked)
        writeColorXml(writer, QStringLiteral("FillColor"), segment.fillColor(), segment.fillLink());
    out.realIf("Thickness", segment.thickness, 1.0);
    out.integer("Id", segment.id);
    out.integer("Parent", segment.parent);
    out.integer("Type", segment.type);
    out.realIf("Curve", segment.curve, 0.0);
    out.realIf("Ratio", segment.ratio, 1.0);
    out.realIf("TaperStart", segment.taperStart(), 1.0);
    out.realIf("TaperEnd", segment.taperEnd(), 1.0);
    out.realIf("TaperMiddle", segment.taperMiddle(), 1.0);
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
    out.realIf("RubberBend", segment.rubberBend(), 3.0);
    out.flagIf("Dynamics", segment.dynamics);
    out.realIf("DynamicsWeight", segment.dynamicsTuning().weight, 8.0);
    out.realIf("DynamicsTension", segment.dynamicsTuning().tension, 4.0);
    out.realIf("DynamicsDamping", segment.dynamicsTuning().damping, 5.0);
    out.realIf("ParentRatio", segment.parentRatio(), 0.0);
    out.realIf("ParentSideDistance", segment.parentSideDistance(), 0.0);
    out.flagIf("Bendy", segment.bendy);
    if (segment.imageGroupId != -1)
        out.integer("ImageGroupId", segment.imageGroupId);
    if (segment.segGroupId != -1) {
        out.integer("SegGroupId", segment.segGroupId);
        out.integer("SegGroupFrame", segment.segGroupFrame);
        out.flagIf("BlendGroupFrames", segment.blendGroupFrames);
        if (!fuzzyZero(segment.lookOffset().x()) || !fuzzyZero(segment.lookOffset().y())) {
            out.real("LookOffsetX", segment.lookOffset().x());
            out.real("LookOffsetY", segment.lookOffset().y());
        }
        writeMorphWeights(writer, segment.morphWeights);
    }
    out.real("ImageStartPointX", segment.imageStart().x());
    out.real("ImageStartPointY", segment.imageStart().y());
    out.real("ImageEndPointX", segment.imageEnd().x());
    out.real("ImageEndPointY", segment.imageEnd().y());
    if (!segment.skinBones().empty())
        writeSkinBonesXml(out, segment);
    if (std::abs(segment.meshEdge() - 24.0) > 0.01)
        out.real("MeshEdge", segment.meshEdge());
    if (segment.imageIndex != 0)
        out.integer("ImageIndex", segment.imageIndex);
    out.flagIf("FlippedV", segment.flippedV);
    out.flagIf("FlippedH", segment.flippedH);
    if (segment.capStyle != 0)
        out.integer("CapStyle", segment.capStyle);
    if (segment.curveGeometry != 0) {
        out.integer("CurveGeometry", segment.curveGeometry);
        out.real("BezierCp1X", segment.bezierHandles().cp1.x());
        out.real("BezierCp1Y", segment.bezierHandles().cp1.y());
        if (segment.curveGeometry == 2) {
            out.real("BezierCp2X", segment.bezierHandles().cp2.x());
            out.real("BezierCp2Y", segment.bezierHandles().cp2.y());
        }
        if (segment.bezierHandleMode != 0)
            out.integer("BezierHandleMode", segment.bezierHandleMode);
    }
    if (!segment.drawingStrokes.empty()) {
        if (segment.inkLocalSpace) {
            writer.writeTextElement(QStringLiteral("InkLocalSpace"), QStringLiteral("true"));
            out.real("InkRestBoundsW", segment.inkRestBounds().width());
            out.real("InkRestBoundsH", segment.inkRestBounds().height());
        }
        writeDrawingStrokesXml(writer, segment.drawingStrokes);
    }
    out.real("Length", segment.length);
    // The angle as updateAngle() gives it, from the vector.
    out.real("Angle", std::atan2(segment.dy, segment.dx));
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
    segment.setSkinBones(std::move(bones));
    segment.curvedChain = curvedChain;
    segment.flexiSolver = flexi;
    segment.setRigidity(std::move(rigidity));
    if (pictureRead && pictureFinite) {
        segment.hasPicture = true;
        segment.setPicture(SegmentPicture{picture, origin});
    }
}

// How a child whose value is plain text sets the segment.
using SegmentValueReader = void (*)(Segment&, const XmlString&);
// How a child holding a number sets it: the number is read from the child's
// bytes in the same pass as its tags where it is spelled as the writer
// spells it, else from its text as toReal() or toInt() reads that.
using SegmentRealSetter = void (*)(Segment&, double);
using SegmentIntegerSetter = void (*)(Segment&, int);

template <auto member> void setNumber(Segment& segment, double value) {
    segment.*member = value;
}
// A number kept out of line, set through its setter.
template <auto setter> void setSetting(Segment& segment, double value) {
    (segment.*setter)(value);
}
template <auto member> void setTuning(Segment& segment, double value) {
    segment.editDynamicsTuning().*member = value;
}
template <auto member> void setInteger(Segment& segment, int value) {
    segment.*member = value;
}
// One coordinate of an anchor point. Nearly every segment writes the
// default anchors: the value already held is told from one look.
template <auto point, auto setPoint, bool isX> void setAnchor(Segment& segment, double value) {
    const QPointF& held = (segment.*point)();
    if (sameStoredValue(isX ? held.x() : held.y(), value))
        return;
    (segment.*setPoint)(isX ? QPointF(value, held.y()) : QPointF(held.x(), value));
}

struct SegmentChild {
    constexpr SegmentChild(std::string_view childName, SegmentValueReader reader)
        : name(childName)
        , read(reader) {}
    constexpr SegmentChild(std::string_view childName, SegmentRealSetter setter)
        : name(childName)
        , setReal(setter) {}
    constexpr SegmentChild(std::string_view childName, SegmentIntegerSetter setter)
        : name(childName)
        , setInteger(setter) {}

    // The child's text read into the segment, whichever kind it holds.
    void readValue(Segment& segment, const XmlString& value) const {
        if (setReal)
            setReal(segment, toReal(value));
        else if (setInteger)
            setInteger(segment, toInt(value));
        else
            read(segment, value);
    }

    std::string_view name;
    SegmentValueReader read = nullptr;
    SegmentRealSetter setReal = nullptr;
    SegmentIntegerSetter setInteger = nullptr;
};

// The plain-text and number children in the order writeSegmentXml() writes
// them, then the names older files hold: the reading in order follows this
// table. The colour and the angle stand among them for that reading alone:
// a colour with attributes, and the angle that ends a segment, are the
// general loop's.
constexpr SegmentChild kSegmentChildren[] = {
    {"Color", [](Segment& s, const XmlString& v) { s.setColor(toColor(v)); }},
    {"GradientColor", [](Segment& s, const XmlString& v) { s.setGradientEndColor(toColor(v)); }},
    {"Thickness",
     [](Segment& s, const XmlString& v) {
         double thickness = 0;
         if (readFiniteReal(v, thickness))
             s.thickness = thickness;
     }},
    {"Id", setInteger<&Segment::id>},
    {"Parent", setInteger<&Segment::parent>},
    {"Type", setInteger<&Segment::type>},
    {"Curve", setNumber<&Segment::curve>},
    {"Ratio", setNumber<&Segment::ratio>},
    {"TaperStart", setSetting<&Segment::setTaperStart>},
    {"TaperEnd", setSetting<&Segment::setTaperEnd>},
    {"TaperMiddle", setSetting<&Segment::setTaperMiddle>},
    {"UseSegmentColor", [](Segment& s, const XmlString& v) { s.useSegmentColor = isNotFalse(v); }},
    {"UseGradient", [](Segment& s, const XmlString& v) { s.setGradientEnabled(isNotFalse(v)); }},
    {"Filled", [](Segment& s, const XmlString& v) { s.filled = isNotFalse(v); }},
    {"Static", [](Segment& s, const XmlString& v) { s.isStatic = isNotFalse(v); }},
    {"ClipToParent", [](Segment& s, const XmlString& v) { s.clipToParent = isNotFalse(v); }},
    {"ClipTargetId", setInteger<&Segment::clipTargetId>},
    {"ClipsChildren", [](Segment& s, const XmlString& v) { s.clipsChildren = isNotFalse(v); }},
    {"ClipMaskOnly", [](Segment& s, const XmlString& v) { s.clipMaskOnly = isNotFalse(v); }},
    {"ClipMaskMode",
     [](Segment& s, const XmlString& v) {
         s.clipMaskMode = v.compare(QLatin1String("FillOnly"), Qt::CaseInsensitive) == 0 ||
                                  v == QLatin1String("1")
                              ? 1
                              : 0;
     }},
    {"DrawOver", [](Segment& s, const XmlString& v) { s.drawOver = isNotFalse(v); }},
    {"IgnoreFillOnly", [](Segment& s, const XmlString& v) { s.ignoreFillOnly = isNotFalse(v); }},
    // Present means set, whatever the text.
    {"Anchor", [](Segment& s, const XmlString&) { s.anchor = true; }},
    {"FixedAngle", [](Segment& s, const XmlString& v) { s.fixedAngle = isNotFalse(v); }},
    {"Smart", [](Segment& s, const XmlString& v) { s.smart = isNotFalse(v); }},
    {"Stretch", [](Segment& s, const XmlString& v) { s.stretch = isNotFalse(v); }},
    {"DontRotateChildren",
     [](Segment& s, const XmlString& v) { s.dontRotateChildren = isNotFalse(v); }},
    {"Rubber", [](Segment& s, const XmlString& v) { s.rubber = isNotFalse(v); }},
    {"RubberBend", setSetting<&Segment::setRubberBend>},
    {"Dynamics", [](Segment& s, const XmlString& v) { s.dynamics = isNotFalse(v); }},
    {"DynamicsWeight", setTuning<&SegmentDynamicsTuning::weight>},
    {"DynamicsTension", setTuning<&SegmentDynamicsTuning::tension>},
    {"DynamicsDamping", setTuning<&SegmentDynamicsTuning::damping>},
    {"ParentRatio", setSetting<&Segment::setParentRatio>},
    {"ParentSideDistance",
     [](Segment& s, const XmlString& v) { s.setParentSideDistance(toReal(v)); }},
    {"Bendy", [](Segment& s, const XmlString& v) { s.bendy = isNotFalse(v); }},
    {"ImageGroupId", setInteger<&Segment::imageGroupId>},
    {"SegGroupId", setInteger<&Segment::segGroupId>},
    {"SegGroupFrame", setInteger<&Segment::segGroupFrame>},
    {"BlendGroupFrames",
     [](Segment& s, const XmlString& v) { s.blendGroupFrames = isNotFalse(v); }},
    {"LookOffsetX",
     [](Segment& s, const XmlString& v) {
         s.setLookOffset({toReal(v), s.lookOffset().y()});
     }},
    {"LookOffsetY",
     [](Segment& s, const XmlString& v) {
         s.setLookOffset({s.lookOffset().x(), toReal(v)});
     }},
    {"ImageStartPointX", setAnchor<&Segment::imageStart, &Segment::setImageStart, true>},
    {"ImageStartPointY", setAnchor<&Segment::imageStart, &Segment::setImageStart, false>},
    {"ImageEndPointX", setAnchor<&Segment::imageEnd, &Segment::setImageEnd, true>},
    {"ImageEndPointY", setAnchor<&Segment::imageEnd, &Segment::setImageEnd, false>},
    {"MeshEdge",
     [](Segment& s, const XmlString& v) { s.setMeshEdge(std::clamp(toReal(v), 10.0, 32.0)); }},
    {"ImageIndex", setInteger<&Segment::imageIndex>},
    {"FlippedV", [](Segment& s, const XmlString& v) { s.flippedV = isNotFalse(v); }},
    {"FlippedH", [](Segment& s, const XmlString& v) { s.flippedH = isNotFalse(v); }},
    {"CapStyle", setInteger<&Segment::capStyle>},
    {"CurveGeometry", [](Segment& s, const XmlString& v) { s.setCurveGeometry(toInt(v)); }},
    {"BezierCp1X",
     [](Segment& s, const XmlString& v) { s.editBezierHandles().cp1.setX(toReal(v)); }},
    {"BezierCp1Y",
     [](Segment& s, const XmlString& v) { s.editBezierHandles().cp1.setY(toReal(v)); }},
    {"BezierCp2X",
     [](Segment& s, const XmlString& v) { s.editBezierHandles().cp2.setX(toReal(v)); }},
    {"BezierCp2Y",
     [](Segment& s, const XmlString& v) { s.editBezierHandles().cp2.setY(toReal(v)); }},
    {"BezierHandleMode", [](Segment& s, const XmlString& v) { s.setBezierHandleMode(toInt(v)); }},
    {"InkLocalSpace", [](Segment& s, const XmlString& v) { s.inkLocalSpace = isTrue(v); }},
    {"InkRestBoundsW",
     [](Segment& s, const XmlString& v) {
         QRectF bounds = s.inkRestBounds();
         bounds.setWidth(toReal(v));
         s.setInkRestBounds(bounds);
     }},
    {"InkRestBoundsH",
     [](Segment& s, const XmlString& v) {
         QRectF bounds = s.inkRestBounds();
         bounds.setHeight(toReal(v));
         s.setInkRestBounds(bounds);
     }},
    {"Length", setNumber<&Segment::length>},
    {"Angle", SegmentRealSetter([](Segment& s, double v) {
         s.angle = v;
         s.updateVector();
     })},
    {"DynamicsSpring", setTuning<&SegmentDynamicsTuning::tension>},
    {"DynamicsTorque",
     [](Segment& s, const XmlString& v) { s.editDynamicsTuning().weight = 10.0 - toReal(v); }},
};
constexpr int kChildCount = int(std::size(kSegmentChildren));
constexpr int kColorChild = 0;
constexpr int kAngleChild = 61;
static_assert(kSegmentChildren[kColorChild].name == "Color" &&
              kSegmentChildren[kAngleChild].name == "Angle");

// A child's place in kSegmentChildren, found by its name's bytes (a segment
// has a dozen such children, so no string is built for their names); -1
// for any other name.
// The names differ in their sizes and a few bytes: enough to spread them,
// and cheaper than hashing every byte of every child's name.
struct ChildNameHash {
    size_t operator()(std::string_view name) const noexcept {
        if (name.empty())
            return 0;
        return name.size() * 131 + size_t(uchar(name.front())) * 31 +
               size_t(uchar(name[name.size() / 2])) * 7 + size_t(uchar(name.back()));
    }
};

// The places by name in a table of their own, found in a probe or two:
// dividing by a prime for a bucket cost more than the rest of the look-up.
class ChildPlaces {
public:
    ChildPlaces() {
        m_slots.fill(-1);
        for (int place = 0; place < kChildCount; ++place) {
            size_t slot = ChildNameHash()(kSegmentChildren[place].name) & kMask;
            while (m_slots[slot] >= 0)
                slot = (slot + 1) & kMask;
            m_slots[slot] = qint8(place);
        }
    }
    int find(std::string_view name) const {
        for (size_t slot = ChildNameHash()(name) & kMask; m_slots[slot] >= 0;
             slot = (slot + 1) & kMask)
            if (equal(kSegmentChildren[m_slots[slot]].name, name))
                return m_slots[slot];
        return -1;
    }

private:
    // The names are short: compared in place rather than by a call, as two
    // words that may overlap (the first and last eight or four bytes).
    static bool equal(std::string_view a, std::string_view b) {
        const size_t size = a.size();
        if (size != b.size())
            return false;
        const auto same = [&a, &b](size_t at, auto word) {
            decltype(word) x, y;
            std::memcpy(&x, a.data() + at, sizeof x);
            std::memcpy(&y, b.data() + at, sizeof y);
            return x == y;
        };
        if (size >= 8 && size <= 16)
            return same(0, quint64()) && same(size - 8, quint64());
        if (size >= 4 && size < 8)
            return same(0, quint32()) && same(size - 4, quint32());
        return a == b;
    }
    // Four times the names, so that runs stay short and one is always free.
    static constexpr size_t kMask = 255;
    std::array<qint8, kMask + 1> m_slots{};
};

int segmentChildPlace(const XmlString& name) {
    static const ChildPlaces places;
    const QByteArrayView bytes = name.bytes();
    return places.find(std::string_view(bytes.data(), size_t(bytes.size())));
}

// Which child the bytes are expected to hold next, after a child at each
// place (or at the segment's start, or after a child of no place): the one
// that came after it last time. A file's segments are written alike, so
// each guess is checked by the child's bytes alone and nearly every child
// is read without looking its name up. Only a guess: a wrong one costs a
// look-up, never a different reading.
class ChildOrder {
public:
    static constexpr int kStart = kChildCount;
    static constexpr int kAfterOther = kChildCount + 1;

    ChildOrder()
        : m_tags(tags().data()) {
        // At first, the writer's order.
        for (int place = 0; place < kChildCount; ++place)
            m_next[size_t(place)] = quint8(place + 1);
        m_next[kStart] = kColorChild;
        m_next[kAfterOther] = kChildCount;
        // The angle ends a segment as the writer writes it: nothing is
        // looked for after it until a file shows otherwise.
        m_next[kAngleChild] = kChildCount;
        for (int place = kChildCount - 1; place >= 0; --place)
            m_runs[size_t(place)] = quint8(runFrom(place));
    }
    // The expected child's tag; null when none is expected.
    const XmlTag* expected(int after) const {
        const int next = m_next[size_t(after)];
        return next < kChildCount ? &m_tags[next] : nullptr;
    }
    int expectedPlace(int after) const { return m_next[size_t(after)]; }
    // How many number children from `place` on are expected one after the
    // other, up to the angle that ends a segment: read in one pass.
    static constexpr int kMaxRun = 8;
    int numberRun(int place) const { return m_runs[size_t(place)]; }
    void learn(int after, int place) {
        m_next[size_t(after)] = quint8(place < 0 ? kChildCount : place);
        // The runs kept from `after` back, as far as they lead into it.
        for (int at = after; at >= 0 && at < kChildCount; --at) {
            m_runs[size_t(at)] = quint8(runFrom(at));
            if (at > 0 && !continuesRun(at - 1))
                break;
        }
    }

private:
    // Whether the number child at `at + 1` is expected right after the one
    // at `at`, in the same run: both reals or both integers.
    bool continuesRun(int at) const {
        if (at == kAngleChild || m_next[size_t(at)] != at + 1 || at + 1 >= kChildCount)
            return false;
        const SegmentChild& child = kSegmentChildren[at];
        const SegmentChild& next = kSegmentChildren[at + 1];
        return (child.setReal && next.setReal) || (child.setInteger && next.setInteger);
    }
    // The run from `place`, from the one kept for the place after it.
    int runFrom(int place) const {
        return continuesRun(place) ? std::min(kMaxRun, 1 + int(m_runs[size_t(place) + 1])) : 1;
    }
    static const std::vector<XmlTag>& tags() {
        static const std::vector<XmlTag> all = [] {
            std::vector<XmlTag> made;
            made.reserve(kChildCount);
            for (const SegmentChild& child : kSegmentChildren)
                made.emplace_back(child.name);
            return made;
        }();
        return all;
    }
    // Held, so that no child asks for the table's guard.
    const XmlTag* m_tags;
    std::array<quint8, kChildCount + 2> m_next{};
    // How many number children each place's run holds, kept as the order
    // is learnt rather than counted for every segment.
    std::array<quint8, kChildCount> m_runs{};
};

// Per thread: segments are read on several at once.
ChildOrder& childOrder() {
    thread_local ChildOrder order;
    return order;
}

} // namespace

void writeFigureSegmentsXml(XmlWriter& writer, const Figure& figure) {
    int number = 0;
    for (const Segment& segment : figure.segments)
        if (!segment.polyfillPlaceholder)
            writeSegmentXml(writer, number++, segment);
}

void readSegmentXml(XmlReader& reader, Figure& figure) {
    // Built where it ends up, at the figure's end. Each "Angle" keeps it
    // there; a child after it goes on in a copy appended after it, and a
    // segment that never meets an angle is dropped.
    figure.appendDefaultSegment();
    bool appended = false;
    TextBuffer buffer;
    ChildOrder& order = childOrder();
    int last = ChildOrder::kStart;
    // A run of numbers lands here; only the ones read are looked at.
    std::array<qint64, ChildOrder::kMaxRun> integers;
    std::array<double, ChildOrder::kMaxRun> reals;
    std::array<qint64*, ChildOrder::kMaxRun> integerTargets;
    std::array<double*, ChildOrder::kMaxRun> targets;
    for (size_t k = 0; k < targets.size(); ++k) {
        integerTargets[k] = &integers[k];
        targets[k] = &reals[k];
    }
    for (;;) {
        // The child expected next, read straight from its bytes (a number
        // with its tags, in one pass); any other is read by the general loop
        // below.
        enum class Read { None, Text, Real, Integer } inOrder = Read::None;
        XmlString value;
        qsizetype numbersRead = 0;
        if (const XmlTag* expected = order.expected(last)) {
            const int place = order.expectedPlace(last);
            const SegmentChild& child = kSegmentChildren[place];
            if (child.setReal)
                numbersRead =
                    reader.readRealChildren(expected, targets.data(), order.numberRun(place));
            else if (child.setInteger)
                numbersRead = reader.readIntegerChildren(expected, integerTargets.data(),
                                                         order.numberRun(place));
            if (numbersRead > 0)
                inOrder = child.setReal ? Read::Real : Read::Integer;
            else if (reader.readValueChild(*expected, value))
                inOrder = Read::Text;
        }
        if (inOrder == Read::None && !reader.readNextStartElement())
            break;
        if (appended) {
            figure.appendSegment(figure.segments.back());
            appended = false;
        }
        Segment& segment = figure.segments.back();
        if (inOrder != Read::None) {
            last = order.expectedPlace(last);
            const SegmentChild& child = kSegmentChildren[last];
            if (inOrder == Read::Real) {
                for (qsizetype k = 0; k < numbersRead; ++k)
                    kSegmentChildren[last + k].setReal(segment, reals[size_t(k)]);
                last += int(numbersRead) - 1;
            } else if (inOrder == Read::Integer) {
                for (qsizetype k = 0; k < numbersRead; ++k)
                    kSegmentChildren[last + k].setInteger(segment, intOrZero(integers[size_t(k)]));
                last += int(numbersRead) - 1;
            } else {
                child.readValue(segment, value);
            }
            appended = last == kAngleChild;
            continue;
        }
        // A view: every test on the name comes before the reader moves on.
        const XmlString name = reader.name();
        const int place = segmentChildPlace(name);
        order.learn(last, place);
        last = place < 0 ? ChildOrder::kAfterOther : place;
        // Most children are plain values, found at once; no name below is one.
        if (place >= 0 && place != kColorChild) {
            kSegmentChildren[place].readValue(segment, readText(reader, buffer));
            appended = place == kAngleChild;
        } else if (startsWithRecordName(name.bytes(), "DrawingStroke")) {
            // Built where it stays; a stroke without cubics is dropped.
            if (!readDrawingStrokeXml(reader, segment.drawingStrokes.emplace_back()))
                segment.drawingStrokes.pop_back();
        } else if (name == QLatin1String("Color") || name == QLatin1String("FillColor") ||
                   name == QLatin1String("SegmentGradient")) {
            const SwatchLink link = readLinkedColorAttributes(reader.attributes());
            if (name == QLatin1String("SegmentGradient")) {
                segment.setGradient(readGradientElement(reader));
                segment.useSegmentColor = true;
                if (link.linked)
                    segment.editGradientLink().link(link.swatchId);
            } else if (name == QLatin1String("Color")) {
                segment.setColor(toColor(readText(reader, buffer)));
                if (link.linked)
                    segment.editColorLink().link(link.swatchId);
            } else {
                segment.setFillColor(toColor(readText(reader, buffer)));
                if (link.linked)
                    segment.editFillLink().link(link.swatchId);
            }
        } else if (name == QLatin1String("SkinBones")) {
            readSkinBonesXml(reader, segment);
        } else if (name == QLatin1String("MorphWeights")) {
            readMorphWeights(reader, segment.morphWeights);
        } else {
            // Reading the text consumes an unknown child whole.
            readText(reader, buffer);
        }
    }
    if (!appended)
        figure.segments.pop_back();
}
