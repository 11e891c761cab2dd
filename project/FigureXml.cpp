/*
 * Turns the figures of a frame into XML elements and back. Writing leaves out many values that
 * equal a default, and reading leaves a field alone when its child is absent, so those defaults
 * must equal what a newly built figure holds. Colours that may be linked to a palette travel as a
 * plain resolved colour and, where needed, as the stored paint with its link, which is written
 * later and so is applied last. Reading appends an empty figure to the frame, fills it child by
 * child, and holds its polyfills aside until the element ends. A fixed series of steps then orders
 * the polyfills, repairs segment ids and parents, and trims the lists.
 */
#include "project/FigureXml.h"

#include "assets/BrushTextureReference.h"
#include "assets/EmbeddedBrushAssets.h"
#include "assets/StrokeBrushSettingsXml.h"
#include "color/ColorXml.h"
#include "color/GradientXml.h"
#include "fx/FigureAura.h"
#include "geometry/DrawingSegments.h"
#include "geometry/FigureRepair.h"
#include "geometry/Utilities.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "model/ColorPalette.h"
#include "model/Frame.h"
#include "morphs/MorphXml.h"
#include "project/FigureFxXml.h"
#include "project/RecordNames.h"
#include "project/SegmentXml.h"

#include "io/XmlReader.h"
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <type_traits>

namespace {

using namespace XmlValues;

// Read one by one, a figure's segments and strokes keep up to twice the room
// they need (the segments at least eight) for as long as the project is open.
// Fitting the list moves its segments, never copies them, while their move
// cannot throw.
static_assert(std::is_nothrow_move_constructible_v<Segment>);
// Meant as the last step of a load: a segment or stroke added afterwards could make the lists grow
// again.
void releaseSpareRoom(Figure& figure) {
    // The outer list goes first. It may reallocate, so pointers and references to segments must
    // not be kept across this call.
    figure.segments.shrink_to_fit();
    for (Segment& segment : figure.segments)
        segment.drawingStrokes.shrink_to_fit();
}

// Default colours that the writer leaves out. QColor compares alpha as well, so a half transparent
// black differs from kBlack and is written.
const QColor kBlack(0, 0, 0);
const QColor kMagenta(255, 0, 255);
const QColor kTextStroke(1, 200, 200);

// One polyfill read from a file with the key that orders it.
struct PolyfillOrderEntry {
    // Stays -1 when the file gives no "StackPosition"; readFigureXml() sorts negative positions
    // behind the others.
    int stackPosition = -1;
    Polyfill polyfill;
};

// Thin helper over the caller's writer. It holds a reference, so its output falls in sequence with
// elements written directly to the same writer, and it must not outlive that writer. The "If"
// methods skip a value equal to the fallback; a fallback changed here must be changed in the model
// too, or files without the child will load with a different value.
struct ChildWriter {
    XmlWriter& writer;

    void real(const char* name, double value) {
        writer.writeTextElement(QLatin1String(name), XmlValues::real(value));
    }
    // A NaN always differs.
    void realIf(const char* name, double value, double fallback) {
        // Compares the two values by their spelling in the file through spelledAs(), not with ==.
        if (!XmlValues::spelledAs(value, fallback))
            real(name, value);
    }
    void integer(const char* name, int value) {
        writer.writeTextElement(QLatin1String(name), XmlNumber(value));
    }
    void integerIf(const char* name, int value, int fallback) {
        if (value != fallback)
            integer(name, value);
    }
    // Suits flags that start out false: false writes nothing, so a missing child must mean false.
    // Flags that start out true are written by hand, as "WobbleBoil" is.
    void flagIf(const char* name, bool value) {
        if (value)
            writer.writeTextElement(QLatin1String(name), QStringLiteral("true"));
    }
    void color(const char* name, const QColor& value) {
        writer.writeTextElement(QLatin1String(name), XmlValues::color(value));
    }
};

// True as soon as one segment has a stroke, false for a figure without segments. Saving uses it to
// decide on the smoothing value and loading to decide on the ink set-up.
bool hasDrawingStrokes(const Figure& figure) {
    return std::any_of(figure.segments.begin(), figure.segments.end(),
                       [](const Segment& s) { return !s.drawingStrokes.empty(); });
}

// An id of 0 or less means no texture, and then none of the other settings are saved either: a
// scale of 64 with id 0 loads back as the default scale.
void writeFillTextureXml(ChildWriter& out, const FillTextureSettings& texture) {
    if (texture.textureId <= 0)
        return;
    // Written without a fallback test, since the guard above has already ruled out the empty case.
    out.integer("FigureFillTexture", texture.textureId);
    out.realIf("FigureFillTextureScale", texture.scale, 128.0);
    out.realIf("FigureFillTextureScaleX", texture.scaleX, 1.0);
    out.realIf("FigureFillTextureScaleY", texture.scaleY, 1.0);
    out.realIf("FigureFillTextureRotation", texture.rotation, 0.0);
    out.flagIf("FigureFillTextureTintWithFillColor", texture.tintWithFillColor);
    out.realIf("FigureFillTextureBrightness", texture.brightness, 1.0);
    out.realIf("FigureFillTextureContrast", texture.contrast, 1.0);
    out.realIf("FigureFillTextureSaturation", texture.saturation, 1.0);
    out.realIf("FigureFillTextureStrength", texture.strength, 1.0);
}

// `number` is the polyfill's rank in draw order, not its index in figure.polyfills. The palette is
// used to resolve a linked fill into the colours that the plain children carry.
void writePolyfillXml(ChildWriter& out, const Figure& figure, int number, const Polyfill& polyfill,
                      const ColorPalette* palette) {
    XmlWriter& writer = out.writer;
    // The resolved paint feeds "Color", "GradientColor" and "GradientDirection".
    // "PolyfillGradient" below gets the stored paint and its link instead, so the link itself
    // survives a save.
    const GradientData fill = polyfill.fillLink.resolve(polyfill.fillPaint, palette);
    writer.writeStartElement(QLatin1String("Polyfill"), number);
    out.integer("Id", polyfill.id);
    out.color("Color", fill.firstColor());
    out.color("StrokeColor", polyfill.strokeColor);
    out.integer("StrokeWidth", polyfill.strokeWidth);
    // Both positions are asked of the figure by id, rather than taken from the polyfill's own
    // drawOrder field.
    out.integer("DrawOrder", figure.polyfillDrawOrder(polyfill.id));
    out.integer("StackPosition", figure.polyfillPlaceholderIndex(polyfill.id));
    // Written for true and false alike, so the file does not lean on a default here.
    writer.writeTextElement(QStringLiteral("StrokePath"), flag(polyfill.strokePath));
    // The index only numbers the elements. The reader ignores it and collects the ids in document
    // order.
    for (size_t i = 0; i < polyfill.segmentIds.size(); ++i) {
        writer.writeStartElement(QLatin1String("FillId"), int(i));
        out.integer("Id", polyfill.segmentIds[i]);
        writer.writeEndElement();
    }
    out.flagIf("UseGradient", fill.isGradient());
    // A solid fill has no end stop of its own to save, so the end colour kept beside it is used.
    // Magenta is the default and is left out in both cases.
    const QColor endColor = fill.isGradient() ? fill.lastColor() : polyfill.gradientEndColor;
    if (endColor != kMagenta)
        out.color("GradientColor", endColor);
    out.integerIf("GradientDirection", fill.derivedDirection(), 0);
    // A solid fill is written here too when it is linked, because "Color" has no room for the
    // link.
    if (fill.isGradient() || polyfill.fillLink.linked)
        writePaintXml(writer, QStringLiteral("PolyfillGradient"), polyfill.fillPaint,
                      polyfill.fillLink);
    if (polyfill.strokePaint.isGradient() || polyfill.strokeLink.linked)
        writePaintXml(writer, QStringLiteral("PolyfillStrokeGradient"), polyfill.strokePaint,
                      polyfill.strokeLink);
    writer.writeEndElement();
}

// Child order matters to the reader, which applies children as they come: switches come before the
// values that depend on them, and full paints after the single colours they refine.
void writeOneFigureXml(XmlWriter& writer, int number, const Figure& figure,
                       const ColorPalette* palette) {
    ChildWriter out{writer};
    writer.writeStartElement(QLatin1String("Figure"), number);
    // A black colour with a link is still written, or the link would be lost.
    if (figure.color != kBlack || figure.colorLink->linked)
        writeColorXml(writer, QStringLiteral("Color"), figure.color, figure.colorLink);
    out.realIf("Scale", figure.scale, 1.0);
    out.realIf("Thickness", figure.thickness, 10.0);
    // Id, XLocation and YLocation stay in this order so that FigurePlaceReader can take them by
    // its short path. Another order would still load, through the general loop.
    out.integer("Id", figure.id);
    out.real("XLocation", figure.location.x());
    out.real("YLocation", figure.location.y());
    if (!figure.text().isEmpty())
        writer.writeTextElement(QStringLiteral("Text"), figure.text());
    out.realIf("Rotation", figure.rotation, 0.0);
    // "FillColor" gets the first colour after the palette link is resolved, while
    // "FigureFillGradient" gets the stored paint with its link.
    const GradientData fill = figure.fillLink->resolve(figure.fillGradient, palette);
    if (fill.firstColor() != kBlack)
        out.color("FillColor", fill.firstColor());
    if (!(figure.fillGradient == GradientData::fromColor(kBlack)) || figure.fillLink->linked)
        writePaintXml(writer, QStringLiteral("FigureFillGradient"), figure.fillGradient,
                      figure.fillLink);
    out.integerIf("FigureFillPaintMode", figure.fillPaintMode, 0);
    writeFillTextureXml(out, figure.fillTexture);
    out.flagIf("Filled", figure.filled);
    if (figure.font() != QLatin1String("Segoe UI"))
        writer.writeTextElement(QStringLiteral("Font"), figure.font());
    out.flagIf("StrokeText", figure.strokeText());
    // Must come before "TextGradientColor", which setTextGradientColor() ignores while the
    // gradient is still solid.
    out.flagIf("UseGradient", figure.gradient.isGradient());
    const QColor textStroke =
        figure.textStrokeLink->resolve(figure.textStrokePaint, palette).firstColor();
    if (textStroke != kTextStroke)
        out.color("TextStrokeColor", textStroke);
    if (figure.textStrokePaint->isGradient() || figure.textStrokeLink->linked)
        writePaintXml(writer, QStringLiteral("TextStrokeGradient"), figure.textStrokePaint,
                      figure.textStrokeLink);
    if (figure.gradient.lastColor() != kMagenta)
        out.color("TextGradientColor", figure.gradient.lastColor());
    out.integerIf("TextStrokeWidth", figure.textStrokeWidth(), 5);
    out.integerIf("GradientDirection", figure.gradient.derivedDirection(), 0);
    // Written after the end colour and the direction, since reading either of those can drop the
    // link that this element sets again.
    if (figure.gradient.isGradient() || figure.gradientLink->linked)
        writePaintXml(writer, QStringLiteral("TextGradient"), figure.gradient, figure.gradientLink);
    out.integerIf("FontStyle", figure.fontStyle(), 0);
    out.integerIf("AttachedFigure", figure.attachedFigure, -1);
    out.integerIf("AttachedSegment", figure.attachedSegment, -1);
    // A group needs two members to mean anything, so shorter ones are skipped here and again on
    // reading. A group of 3, 5 and 8 becomes "3,5,8".
    for (const std::vector<int>& group : figure.coMoveGroups) {
        if (group.size() < 2)
            continue;
        QStringList ids;
        for (int id : group)
            ids.append(QString::number(id));
        writer.writeTextElement(QStringLiteral("CoMoveSegments"), ids.join(QLatin1Char(',')));
    }
    // Without strokes the smoothing is not saved, so a changed value on such a figure returns to
    // the default after loading.
    if (hasDrawingStrokes(figure))
        out.realIf("DrawingStrokeSmoothing", figure.drawingStrokeSmoothing, 35.0);
    // Index 0 or below stands for no brush texture, and the brush settings are then left out along
    // with it.
    if (figure.brush->brushIndex > 0) {
        writeBrushTextureReferenceXml(writer, QStringLiteral("BrushTexture"),
                                      figure.brush->brushIndex);
        writeStrokeBrushSettingsXml(writer, figure.brush, QStringLiteral("FigureBrush"));
    }
    writeFigureFxStackXml(writer, figure.fxStack, QStringLiteral("FxStack"));
    out.flagIf("Wobble", figure.wobble);
    out.realIf("WobbleAmplitude", figure.wobbleAmplitude, 2.0);
    // The reverse of flagIf(): written when off, so a missing child must stand for on.
    if (!figure.wobbleBoil)
        writer.writeTextElement(QStringLiteral("WobbleBoil"), QStringLiteral("false"));
    out.integerIf("WobbleBoilHoldFrames", figure.wobbleBoilHoldFrames, 1);
    out.flagIf("PhysicsEnabled", figure.physicsEnabled());
    out.integerIf("PhysicsBodyType", figure.physicsBodyType(), 1);
    out.integerIf("PhysicsShapeMode", figure.physicsShapeMode(), 1);
    // Zero and below are left out. The reader clamps what it finds to 0 to 1.
    if (figure.physicsRagdollAmount() > 0)
        out.real("PhysicsRagdollAmount", figure.physicsRagdollAmount());
    out.realIf("PhysicsDensity", figure.physicsDensity(), 1.0);
    out.realIf("PhysicsColliderPadding", figure.physicsColliderPadding(), 0.0);
    out.realIf("PhysicsFriction", figure.physicsFriction(), 0.4);
    out.realIf("PhysicsRestitution", figure.physicsRestitution(), 0.1);
    out.realIf("PhysicsLinearDamping", figure.physicsLinearDamping(), 0.02);
    out.realIf("PhysicsAngularDamping", figure.physicsAngularDamping(), 0.05);
    out.realIf("PhysicsGravityScale", figure.physicsGravityScale(), 1.0);
    out.flagIf("PhysicsLockedRotation", figure.physicsLockedRotation());
    out.flagIf("PhysicsPinned", figure.physicsPinned());
    out.flagIf("PhysicsAllowSleep", figure.physicsAllowSleep());
    out.realIf("PhysicsMotorSpeed", figure.physicsMotorSpeed(), 0.0);
    out.realIf("PhysicsMotorTorque", figure.physicsMotorTorque(), 0.0);
    // The two parts are written as a pair as soon as one is not zero: a velocity of 0 and 3 saves
    // both, the 0 included.
    if (!fuzzyZero(figure.physicsLinearVelocityX()) ||
        !fuzzyZero(figure.physicsLinearVelocityY())) {
        out.real("PhysicsLinearVelocityX", figure.physicsLinearVelocityX());
        out.real("PhysicsLinearVelocityY", figure.physicsLinearVelocityY());
    }
    out.realIf("PhysicsAngularVelocity", figure.physicsAngularVelocity(), 0.0);
    writeFigureSegmentsXml(writer, figure);
    // `order` holds indices into figure.polyfills. With order 2, 0, 1 the element numbered 0
    // describes figure.polyfills[2], so document order is draw order.
    const std::vector<int> order = figure.polyfillsInDrawOrder();
    for (size_t i = 0; i < order.size(); ++i)
        writePolyfillXml(out, figure, int(i), figure.polyfills[size_t(order[i])], palette);
    writer.writeEndElement();
}

// Parses a comma separated list and passes over parts that are not whole numbers: "3, x,5" gives 3
// and 5, while "7" alone adds no group. Repeated ids are kept here; readFigureXml() calls
// normalizeCoMoveGroups() later.
void readCoMoveGroup(const QString& value, Figure& figure) {
    std::vector<int> ids;
    for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok, 10);
        if (ok)
            ids.push_back(id);
    }
    if (ids.size() >= 2)
        figure.coMoveGroups.edit().push_back(std::move(ids));
}

// Reads one polyfill up to the end of its element. Each branch has to consume the child it
// handles, or the loop would step into that child's contents. The stack position is returned
// beside the polyfill because it serves to sort the list, not to describe the polyfill.
PolyfillOrderEntry readPolyfillXml(XmlReader& reader) {
    PolyfillOrderEntry entry;
    Polyfill& polyfill = entry.polyfill;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        if (name == QLatin1String("PolyfillGradient") ||
            name == QLatin1String("PolyfillStrokeGradient")) {
            // Taken before readGradientElement() moves the reader past the start tag that holds
            // these attributes.
            const SwatchLink link = readLinkedColorAttributes(reader.attributes());
            const GradientData paint = readGradientElement(reader);
            if (name == QLatin1String("PolyfillGradient")) {
                polyfill.setGradient(paint);
                if (link.linked)
                    polyfill.fillLink.link(link.swatchId);
            } else {
                polyfill.setStrokeGradient(paint);
                if (link.linked)
                    polyfill.strokeLink.link(link.swatchId);
            }
            continue;
        }
        // Matched by part of the name, since the elements are numbered.
        if (name.contains(QLatin1String("FillId"))) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("Id"))
                    polyfill.segmentIds.push_back(toInt(text(reader)));
                else
                    reader.skipCurrentElement();
            }
            continue;
        }
        // The name was copied to a string above because this call moves the reader on.
        const QString value = text(reader);
        if (name == QLatin1String("Id")) {
            polyfill.id = toInt(value);
        } else if (name == QLatin1String("Color")) {
            const QColor color(value);
            polyfill.setColor(color);
            // A solid fill travels only in "Color": the fill paint follows it,
            // or the saved colour would never show.
            if (!polyfill.fillPaint.isGradient() && color.isValid())
                polyfill.fillPaint.setColor(color);
        } else if (name == QLatin1String("StrokeColor")) {
            // The plain colour and the paint are set together so that they agree. A
            // "PolyfillStrokeGradient" further on then replaces the paint.
            const QColor color(value);
            polyfill.strokeColor = color;
            polyfill.strokePaint.setColor(color);
        } else if (name == QLatin1String("StrokeWidth")) {
            // A fraction is cut toward zero, 3.9 to 3 and -3.9 to -3. The clamp comes first
            // because converting a double outside the range of int is undefined; 2e9 still fits in
            // 32 bits.
            polyfill.strokeWidth = int(std::trunc(std::clamp(toReal(value), -2e9, 2e9)));
        } else if (name == QLatin1String("DrawOrder")) {
            polyfill.drawOrder = toInt(value);
        } else if (name == QLatin1String("StackPosition")) {
            entry.stackPosition = toInt(value);
        } else if (name == QLatin1String("StrokePath")) {
            polyfill.strokePath = isNotFalse(value);
        } else if (name == QLatin1String("UseGradient")) {
            polyfill.setGradientEnabled(isNotFalse(value));
        } else if (name == QLatin1String("GradientColor")) {
            polyfill.setGradientEndColor(QColor(value));
        } else if (name == QLatin1String("GradientDirection")) {
            polyfill.setGradientDirection(toInt(value));
        }
    }
    return entry;
}

// Applies a paint-valued child (its link attributes read first).
bool readFigurePaint(XmlReader& reader, const QString& name, Figure& figure) {
    // Ties an element name to the setter for its paint and to the link that goes with it, so the
    // three paints share one piece of reading code.
    struct PaintSlot {
        const char* name;
        void (Figure::*apply)(const GradientData&);
        LazyRecord<SwatchLink> FigureFields::*link;
    };
    static const PaintSlot paintSlots[] = {
        {"FigureFillGradient", &Figure::setFillGradient, &FigureFields::fillLink},
        {"TextGradient", &Figure::setGradient, &FigureFields::gradientLink},
        {"TextStrokeGradient", &Figure::setTextStrokeGradient, &FigureFields::textStrokeLink},
    };
    for (const PaintSlot& slot : paintSlots) {
        if (name != QLatin1String(slot.name))
            continue;
        // The attributes belong to the start tag, so they are read before the gradient's contents;
        // the link is set after the paint has been applied.
        const SwatchLink link = readLinkedColorAttributes(reader.attributes());
        (figure.*slot.apply)(readGradientElement(reader));
        if (link.linked)
            (figure.*slot.link).edit().link(link.swatchId);
        return true;
    }
    // Nothing has been consumed at this point, so the caller can go on to test the name against
    // other children.
    return false;
}

// Returns false and leaves `t` as it was for a name that is not a texture setting. The texture id
// passes through embeddedLoadIndex() instead of being stored as read; the other values are stored
// unclamped.
bool readFillTextureChild(const QString& name, const QString& value, FillTextureSettings& t) {
    const double number = toReal(value);
    if (name == QLatin1String("FigureFillTexture"))
        t.textureId = embeddedLoadIndex(toInt(value));
    else if (name == QLatin1String("FigureFillTextureScale"))
        t.scale = number;
    else if (name == QLatin1String("FigureFillTextureScaleX"))
        t.scaleX = number;
    else if (name == QLatin1String("FigureFillTextureScaleY"))
        t.scaleY = number;
    else if (name == QLatin1String("FigureFillTextureRotation"))
        t.rotation = number;
    else if (name == QLatin1String("FigureFillTextureTintWithFillColor"))
        t.tintWithFillColor = isNotFalse(value);
    else if (name == QLatin1String("FigureFillTextureBrightness"))
        t.brightness = number;
    else if (name == QLatin1String("FigureFillTextureContrast"))
        t.contrast = number;
    else if (name == QLatin1String("FigureFillTextureSaturation"))
        t.saturation = number;
    else if (name == QLatin1String("FigureFillTextureStrength"))
        t.strength = number;
    else
        return false;
    return true;
}

// The end colour of a gradient turned on by "UseGradient" before it. A solid
// colour writes its own colour here and stays solid: made into two stops it
// would save back as a gradient turned on.
void setTextGradientColor(Figure& figure, const QColor& color) {
    if (color.isValid() && figure.gradient.isGradient()) {
        // The link goes before the colour changes. A "TextGradient" element later in the figure
        // brings it back.
        figure.gradientLink.reset();
        figure.gradient.setEndColor(color);
    }
}

// Handles the children that are plain text. The text is parsed as a real, an integer and a flag up
// front, and the matching branch uses the form it needs. False means an unknown name, with the
// figure unchanged.
bool readFigureValue(const QString& name, const QString& value, Figure& f) {
    const double number = toReal(value);
    const int integer = toInt(value);
    const bool on = isNotFalse(value);
    // The tables map an element name to a member and are built once, on the first call. A new
    // plain field needs a row here and a matching line in writeOneFigureXml(), spelled the same.
    static const QHash<QString, double FigureFields::*> reals = {
        {QStringLiteral("Scale"), &FigureFields::scale},
        {QStringLiteral("Thickness"), &FigureFields::thickness},
        {QStringLiteral("Rotation"), &FigureFields::rotation},
        {QStringLiteral("WobbleAmplitude"), &FigureFields::wobbleAmplitude},
    };
    static const QHash<QString, int FigureFields::*> integers = {
        {QStringLiteral("FigureFillPaintMode"), &FigureFields::fillPaintMode},
        {QStringLiteral("AttachedFigure"), &FigureFields::attachedFigure},
        {QStringLiteral("AttachedSegment"), &FigureFields::attachedSegment},
    };
    static const QHash<QString, bool FigureFields::*> flags = {
        {QStringLiteral("Filled"), &FigureFields::filled},
        {QStringLiteral("Wobble"), &FigureFields::wobble},
        {QStringLiteral("WobbleBoil"), &FigureFields::wobbleBoil},
    };
    // Physics members have their own tables because they are stored through setPhysics(), not
    // assigned directly on the figure.
    static const QHash<QString, double FigurePhysics::*> physicsReals = {
        {QStringLiteral("PhysicsDensity"), &FigurePhysics::density},
        {QStringLiteral("PhysicsColliderPadding"), &FigurePhysics::colliderPadding},
        {QStringLiteral("PhysicsFriction"), &FigurePhysics::friction},
        {QStringLiteral("PhysicsRestitution"), &FigurePhysics::restitution},
        {QStringLiteral("PhysicsLinearDamping"), &FigurePhysics::linearDamping},
        {QStringLiteral("PhysicsAngularDamping"), &FigurePhysics::angularDamping},
        {QStringLiteral("PhysicsGravityScale"), &FigurePhysics::gravityScale},
        {QStringLiteral("PhysicsMotorSpeed"), &FigurePhysics::motorSpeed},
        {QStringLiteral("PhysicsMotorTorque"), &FigurePhysics::motorTorque},
        {QStringLiteral("PhysicsLinearVelocityX"), &FigurePhysics::linearVelocityX},
        {QStringLiteral("PhysicsLinearVelocityY"), &FigurePhysics::linearVelocityY},
        {QStringLiteral("PhysicsAngularVelocity"), &FigurePhysics::angularVelocity},
    };
    static const QHash<QString, int FigurePhysics::*> physicsIntegers = {
        {QStringLiteral("PhysicsBodyType"), &FigurePhysics::bodyType},
        {QStringLiteral("PhysicsShapeMode"), &FigurePhysics::shapeMode},
    };
    static const QHash<QString, bool FigurePhysics::*> physicsFlags = {
        {QStringLiteral("PhysicsEnabled"), &FigurePhysics::enabled},
        {QStringLiteral("PhysicsLockedRotation"), &FigurePhysics::lockedRotation},
        {QStringLiteral("PhysicsPinned"), &FigurePhysics::pinned},
        {QStringLiteral("PhysicsAllowSleep"), &FigurePhysics::allowSleep},
    };
    if (const auto it = reals.constFind(name); it != reals.cend())
        f.*(*it) = number;
    else if (const auto it = integers.constFind(name); it != integers.cend())
        f.*(*it) = integer;
    else if (const auto it = flags.constFind(name); it != flags.cend())
        f.*(*it) = on;
    else if (const auto it = physicsReals.constFind(name); it != physicsReals.cend())
        f.setPhysics(*it, number);
    else if (const auto it = physicsIntegers.constFind(name); it != physicsIntegers.cend())
        f.setPhysics(*it, integer);
    else if (const auto it = physicsFlags.constFind(name); it != physicsFlags.cend())
        f.setPhysics(*it, on);
    else if (name == QLatin1String("XLocation"))
        f.location.setX(number);
    else if (name == QLatin1String("YLocation"))
        f.location.setY(number);
    else if (name == QLatin1String("Text"))
        f.setText(value);
    else if (name == QLatin1String("Font"))
        f.setFont(value);
    else if (name == QLatin1String("TextStrokeWidth"))
        f.setTextStrokeWidth(integer);
    else if (name == QLatin1String("FontStyle"))
        f.setFontStyle(integer);
    else if (name == QLatin1String("StrokeText"))
        f.setStrokeText(on);
    else if (name == QLatin1String("FillColor"))
        f.setFillColor(QColor(value));
    else if (name == QLatin1String("UseGradient"))
        f.setUseGradient(on);
    else if (name == QLatin1String("TextStrokeColor"))
        f.setTextStrokeColor(QColor(value));
    else if (name == QLatin1String("TextGradientColor")) {
        setTextGradientColor(f, QColor(value));
    } else if (name == QLatin1String("GradientDirection")) {
        // As with the end colour, the link is dropped before the direction changes, and a later
        // "TextGradient" sets it again.
        f.gradientLink.reset();
        f.gradient.setDirection(integer);
    } else if (name == QLatin1String("CoMoveSegments"))
        readCoMoveGroup(value, f);
    else if (name == QLatin1String("DrawingStrokeSmoothing"))
        f.drawingStrokeSmoothing = std::clamp(number, 0.0, 100.0);
    else if (name == QLatin1String("WobbleBoilHoldFrames"))
        f.wobbleBoilHoldFrames = std::max(1, integer);
    else if (name == QLatin1String("PhysicsRagdollAmount"))
        f.setPhysicsRagdollAmount(std::clamp(number, 0.0, 1.0));
    else if (FillTextureSettings texture = f.fillTexture;
             readFillTextureChild(name, value, texture))
        f.fillTexture = texture;
    else
        return false;
    return true;
}

// Ids below -1 belong to polyfill placeholders: a real segment read with one
// gets a fresh id, and the figure's references to it follow.
void renumberReservedSegmentIds(Figure& figure) {
    // Old id to new id. It is filled completely before any reference is changed, since a parent or
    // clip target may stand later in the list than the segment naming it.
    std::map<int, int> remap;
    int next = Utilities::nextSegmentId(figure);
    for (Segment& segment : figure.segments) {
        // -1 is not a reserved id, so it stays, as do ids from 0 up.
        if (segment.id > -2)
            continue;
        // Segments sharing one reserved id also share the new one. If next starts at 5, the ids
        // -3, -3, -2 become 5, 5, 6, and next moves on just for a first sighting.
        const auto [it, inserted] = remap.try_emplace(segment.id, next);
        if (inserted)
            ++next;
        segment.id = it->second;
    }
    if (remap.empty())
        return;
    // An id that is not in the map is left as it is, so ordinary references pass through
    // unchanged.
    const auto follow = [&remap](int& id) {
        if (const auto it = remap.find(id); it != remap.end())
            id = it->second;
    };
    for (Segment& segment : figure.segments) {
        follow(segment.parent);
        follow(segment.clipTargetId);
        // Tested first so that editSkinBones() is not called for segments without bones; the
        // co-move groups below are guarded in the same way.
        if (!segment.skinBones().empty())
            for (SegmentSkinBone& bone : segment.editSkinBones())
                follow(bone.segmentId);
    }
    for (Polyfill& polyfill : figure.polyfills)
        for (int& id : polyfill.segmentIds)
            follow(id);
    if (!figure.coMoveGroups->empty())
        for (std::vector<int>& group : figure.coMoveGroups.edit())
            for (int& id : group)
                follow(id);
}

} // namespace

// Writes the frame's morph channels first, then its figures numbered from 0 in list order.
void writeFigureXml(XmlWriter& writer, const Frame& frame, const ColorPalette* palette) {
    writeMorphs(writer, frame.morphChannels);
    for (size_t i = 0; i < frame.figures.size(); ++i)
        writeOneFigureXml(writer, int(i), frame.figures[i], palette);
}

namespace {

// The figure's place and id, which writeOneFigureXml() writes in this order
// after its colour and size: read straight from their bytes while each is
// the child expected, as the general loop reads them.
class FigurePlaceReader {
public:
    // False when the next child is not the one expected, having read nothing.
    bool read(XmlReader& reader, Figure& figure, Utilities* utilities) {
        // The index into this table is m_next: 0 for the id, 1 for x, 2 for y.
        static const XmlTag tags[] = {XmlTag("Id"), XmlTag("XLocation"), XmlTag("YLocation")};
        // Once the three are read, later calls return here at once and the general loop does the
        // rest.
        if (m_next >= std::size(tags))
            return false;
        const XmlTag& tag = tags[m_next];
        if (m_next == 0) {
            XmlString id;
            if (!reader.readValueChild(tag, id))
                return false;
            // Does the same as the "Id" branch of readFigureXml(); the two must stay alike, as
            // either may read the id.
            figure.id = toInt(id);
            if (utilities)
                utilities->noteFigureId(figure.id);
        } else if (!reader.readRealChild(tag, m_next == 1 ? figure.location.rx()
                                                          : figure.location.ry())) {
            return false;
        }
        // Advances only after a successful read. If "Scale" comes first, the call fails, the
        // general loop takes "Scale", and the id is tried again on the next round.
        ++m_next;
        return true;
    }

private:
    // Progress within one figure, so each figure needs a reader of its own.
    size_t m_next = 0;
};

} // namespace

// Expects the reader on the figure's start tag and appends one figure to the frame. `utilities`
// may be null, in which case the figure's id is not noted. The order of the branches matters,
// because several match on part of a name, and so does the order of the steps after the loop.
void readFigureXml(XmlReader& reader, Frame& frame, Utilities* utilities) {
    // Built where it stays: nothing below looks at the frame's other figures.
    Figure& figure = frame.figures.emplace_back();
    // Kept apart from the figure until all children are read, since their final order depends on
    // positions found inside them.
    std::vector<PolyfillOrderEntry> entries;
    FigurePlaceReader places;
    for (;;) {
        if (places.read(reader, figure, utilities))
            continue;
        if (!reader.readNextStartElement())
            break;
        // The segments, most of a figure's children, are told by the name's
        // bytes; no other child's name starts so.
        if (startsWithRecordName(reader.name().bytes(), "Segment")) {
            readSegmentXml(reader, figure);
            continue;
        }
        // Every figure writes this one; read without a string for its name
        // and text.
        if (reader.name() == QLatin1String("TextGradientColor")) {
            TextBuffer buffer;
            setTextGradientColor(figure, toColor(readText(reader, buffer)));
            continue;
        }
        const QString name = reader.name().toString();
        if (name == QLatin1String("Color")) {
            const SwatchLink link = readLinkedColorAttributes(reader.attributes());
            figure.setColor(QColor(text(reader)));
            if (link.linked)
                figure.colorLink.edit().link(link.swatchId);
        } else if (readFigurePaint(reader, name, figure)) {
            continue;
        } else if (name == QLatin1String("Id")) {
            figure.id = toInt(text(reader));
            if (utilities)
                utilities->noteFigureId(figure.id);
        } else if (name == QLatin1String("FxStack")) {
            // Replaces the whole stack, whereas "FigureAura" below adds its effects to the end of
            // what is there.
            figure.fxStack = readFigureFxStackXml(reader);
        } else if (name == QLatin1String("FigureAura")) {
            for (FigureFx& fx : readFigureAuraElements(reader))
                figure.fxStack.push_back(std::move(fx));
        } else if (name == QLatin1String("BrushTexture")) {
            // Fetched in a statement of its own: text() moves the reader off the start tag, and
            // C++ does not fix the order in which arguments are evaluated.
            const XmlAttributes attributes = reader.attributes();
            figure.brush.edit().brushIndex = readBrushTextureReferenceXml(attributes, text(reader));
        } else if (name.startsWith(QLatin1String("FigureBrush"))) {
            // Works on a copy that is stored back only if the name was recognised. The text is
            // read in either case, which moves the reader past the child.
            StrokeBrushSettings brush = figure.brush;
            if (readStrokeBrushSettingsXml(brush, name, text(reader)))
                figure.brush = brush;
        } else if (name != QLatin1String("CoMoveSegments") &&
                   name != QLatin1String("AttachedSegment") &&
                   name.contains(QLatin1String("Segment"))) {
            // Takes names that hold "Segment" further in. The two names excluded above contain the
            // word as well but carry plain text, so they must fall through to readFigureValue().
            readSegmentXml(reader, figure);
        } else if (name.contains(QLatin1String("Polyfill"))) {
            // The gradient children of a polyfill also have "Polyfill" in their names, but
            // readPolyfillXml() consumes them inside their parent.
            entries.push_back(readPolyfillXml(reader));
        } else {
            // Reading the text consumes an unknown child whole.
            readFigureValue(name, text(reader), figure);
        }
    }
    // If no entry has a position, the list keeps document order, which is the draw order the
    // writer used.
    if (std::any_of(entries.begin(), entries.end(),
                    [](const PolyfillOrderEntry& e) { return e.stackPosition >= 0; }))
        std::stable_sort(entries.begin(), entries.end(),
                         [](const PolyfillOrderEntry& a, const PolyfillOrderEntry& b) {
                             // Entries without a position go last: 2, -1, 0, -1 becomes 0, 2, -1,
                             // -1. The stable sort keeps equal positions in document order.
                             if ((a.stackPosition < 0) != (b.stackPosition < 0))
                                 return b.stackPosition < 0;
                             return a.stackPosition < b.stackPosition;
                         });
    for (PolyfillOrderEntry& entry : entries)
        figure.polyfills.push_back(entry.polyfill);
    // Runs once the polyfills are in the figure, so that their segment ids follow the change too,
    // and before the placeholders are rebuilt, because those use the ids below -1 that this step
    // frees.
    renumberReservedSegmentIds(figure);
    // Comes after the renumbering, so it works on the final parent ids.
    cutParentCycles(figure);
    figure.rebuildPolyfillPlaceholders();
    if (hasDrawingStrokes(figure))
        initInkLocalSpaceOnLoad(figure, utilities);
    // The groups' ids are final by now, as the renumbering above may have changed them.
    figure.normalizeCoMoveGroups();
    releaseSpareRoom(figure);
}
