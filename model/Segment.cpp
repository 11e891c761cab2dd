/*
 * Holds the out-of-line part of a segment: keeping its vector in polar and Cartesian form, its
 * paint setters, its drawing predicates and the morph step that builds on them. Geometry methods
 * write one form of the vector from the other, so a caller changes one pair and then runs the
 * matching update. The paint setters share one pattern: settle the swatch link, store the new
 * colour, and for stroke paints keep `color` and `gradient` in step. Seldom used values go through
 * accessors to lazily made records, which is why guards come before calls that would make one.
 */
#include "model/Segment.h"

#include "model/ColorPalette.h"
#include "model/MorphAmounts.h"
#include "model/MorphApply.h"
#include "model/SegmentGeometrySnapshot.h"

#include <algorithm>
#include <cmath>

using namespace MorphAmounts;

namespace {
constexpr double kDegreesPerRadian = 57.295779513;
} // namespace

void Segment::setVector(const QPointF& vector) {
    dx = vector.x();
    dy = vector.y();
}

// Reads only `dx`/`dy`. A zero vector gives length 0 and angle 0, so its former direction is lost.
double Segment::updateAngleAndLength() {
    angle = std::atan2(dy, dx);
    length = std::sqrt(dx * dx + dy * dy);
    return length;
}

// Leaves `length` as it was; after a change of the vector's size use `updateAngleAndLength`
// instead.
double Segment::updateAngle() {
    angle = std::atan2(dy, dx);
    return angle;
}

void Segment::makeRubberChainLink() {
    rubber = true;
    // 3.0 is also the default bend, so a segment that never set one gets no record from this
    // write.
    setRubberBend(3.0);
    bendy = false;
    curve = 0.0;
    imageGroupId = -1;
    segGroupId = -1;
    drawingStrokes.clear();
    clipsChildren = false;
    polyfillPlaceholder = false;
}

double Segment::angleDegrees() {
    return updateAngle() * kDegreesPerRadian;
}

// A negative length turns the vector round: the initial length of -1 with angle 0 gives dx = -1,
// dy = 0.
double Segment::updateVector() {
    dx = std::cos(angle) * length;
    dy = std::sin(angle) * length;
    return dy;
}

void Segment::rotatePicture(double radians) {
    // Tested first because `editPicture` would make a record for a segment that has no picture.
    if (!hasPicture)
        return;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // Turns a point about (0, 0): by a quarter turn, (1, 0) becomes (0, 1). The origin turns along
    // with the vector, so the picture keeps its place relative to the segment's start.
    const auto rotate = [c, s](const QPointF& p) {
        return QPointF(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
    };
    SegmentPicture& own = editPicture();
    own.vector = rotate(own.vector);
    own.origin = rotate(own.origin);
}

void Segment::setCurveGeometry(int value) {
    curveGeometry = std::clamp(value, 0, 2);
}

void Segment::setBezierHandleMode(int value) {
    bezierHandleMode = std::clamp(value, 0, 2);
}

void Segment::clearImage() {
    imageGroupId = -1;
    imageIndex = 0;
    flippedV = false;
    flippedH = false;
}

// The size is tested before the bytes; a full-size table of zeros counts as no rigidity.
bool Segment::hasRigidity() const {
    return rigidity().size() == RigiditySize &&
           std::any_of(rigidity().begin(), rigidity().end(), [](std::uint8_t b) { return b != 0; });
}

QColor Segment::effectiveColor() const {
    return resolveLinkedColor(colorLink(), color);
}

QColor Segment::effectiveFillColor() const {
    return resolveLinkedColor(fillLink(), fillColor());
}

const GradientData& Segment::effectiveGradient() const {
    return gradientLink().resolve(gradient);
}

QColor Segment::effectiveGradientEndColor() const {
    const GradientData& paint = effectiveGradient();
    return paint.isGradient() ? paint.lastColor() : gradientEndColor();
}

void Segment::setColor(const QColor& newColor) {
    resetColorLink();
    color = newColor;
    // `gradient` takes the colour too, so the two stroke paints agree whichever one is read.
    gradient.setColor(newColor);
}

void Segment::setColorFromPaint(const GradientData& paint) {
    resetColorLink();
    // Normalised in a copy, as the first colour is read from the result and the caller's paint
    // must stay as it is.
    GradientData normalized = paint;
    normalized.normalize();
    color = normalized.firstColor();
    gradient.setColor(color);
}

// The link is made last: `setColorFromPaint` resets it, so the other order would leave the segment
// unlinked.
void Segment::setLinkedColor(const QString& swatchId, const GradientData& paint) {
    setColorFromPaint(paint);
    editColorLink().link(swatchId);
}

void Segment::setFillColor(const QColor& newColor) {
    resetFillLink();
    storeFillColor(newColor);
}

void Segment::setFillColorFromPaint(const GradientData& paint) {
    resetFillLink();
    storeFillColor(paint.firstColor());
}

void Segment::setLinkedFillColor(const QString& swatchId, const GradientData& paint) {
    editFillLink().link(swatchId);
    // Stored directly, since `setFillColor` would reset the link just made.
    storeFillColor(paint.firstColor());
}

namespace {
// Shared tail of the gradient setters: the colour follows the first stop, and a
// real gradient's end colour is remembered for when it is switched off.
void takeGradient(Segment& segment, GradientData paint) {
    paint.normalize();
    segment.gradient = std::move(paint);
    segment.color = segment.gradient.firstColor();
    segment.useSegmentColor = true;
    if (segment.gradient.isGradient())
        segment.storeGradientEndColor(segment.gradient.lastColor());
}
} // namespace

void Segment::setGradient(const GradientData& paint) {
    resetGradientLink();
    takeGradient(*this, paint);
}

void Segment::setLinkedGradient(const QString& swatchId, const GradientData& paint) {
    editGradientLink().link(swatchId);
    // A swatch without stops falls back to a solid paint of the current colour, so there is a
    // first stop to take the colour from.
    takeGradient(*this, paint.stops.empty() ? GradientData::fromColor(color) : paint);
}

void Segment::setGradientEndColor(const QColor& endColor) {
    resetGradientLink();
    // A copy, because the accessor returns a const reference into the records; the value the copy
    // holds after the call is stored back.
    QColor kept = gradientEndColor();
    setPaintEndColor(gradient, kept, endColor);
    storeGradientEndColor(kept);
}

void Segment::setGradientEnabled(bool on) {
    QColor kept = gradientEndColor();
    setPaintGradientEnabled(gradient, kept, color, on);
    storeGradientEndColor(kept);
}

double Segment::drawingThicknessFactor() const {
    // With strokes, thickness 2 gives 2, while 0 gives 1 so that the factor can't collapse the
    // drawing.
    return !drawingStrokes.empty() && thickness > 1e-6 ? thickness : 1.0;
}

bool Segment::acceptsDrawingStrokes() const {
    // A segment already holding strokes accepts more whatever its type; an empty one must be a
    // line or an ellipse.
    return !polyfillPlaceholder && imageGroupId == -1 && segGroupId == -1 &&
           (!drawingStrokes.empty() || type < 2);
}

// Looser than `isBareLimb`: type, image and group ids don't count here.
bool Segment::isEmptyDrawingTarget() const {
    return !polyfillPlaceholder && drawingStrokes.empty();
}

bool Segment::isBareLimb() const {
    return !polyfillPlaceholder && drawingStrokes.empty() && imageGroupId == -1 &&
           segGroupId == -1 && type < 2;
}

bool Segment::hasNoDrawingStrokes() const {
    return drawingStrokes.empty();
}

bool Segment::hasTaper() const {
    const SegmentTaper& t = taper();
    return std::fabs(t.start - 1) > 1e-9 || std::fabs(t.middle - 1) > 1e-9 ||
           std::fabs(t.end - 1) > 1e-9;
}

bool Segment::hasDrawingReferenceRect() const {
    if (!inkLocalSpace)
        return false;
    const QRectF& rest = inkRestBounds();
    return rest.isValid() && rest.width() > 1e-6 && rest.height() > 1e-6;
}

bool Segment::needsSpine() const {
    const bool content = !drawingStrokes.empty() || imageGroupId != -1 || segGroupId != -1;
    return content && (bendy || std::fabs(curve) > 1e-9 || hasTaper());
}

// Copies both forms of the vector as saved, without recomputing either, so they agree only if the
// snapshot's did. A non-finite thickness keeps the present one.
void Segment::restoreGeometrySnapshot(const SegmentGeometrySnapshot& snapshot) {
    dx = snapshot.dx;
    dy = snapshot.dy;
    length = snapshot.length;
    angle = snapshot.angle;
    curve = snapshot.curve;
    type = snapshot.type;
    isStatic = snapshot.isStatic;
    if (std::isfinite(snapshot.thickness))
        thickness = snapshot.thickness;
    curveGeometry = std::clamp(snapshot.curveGeometry, 0, 2);
}

void Segment::applyMorphChange(const MorphSegmentState& c) {
    if (moves(c.loc) || moves(c.len) || moves(c.ang)) {
        // With `dontRotateChildren` the change is an offset of the end point and the length and
        // angle changes are ignored; otherwise those two apply and the offset is ignored. Each
        // branch then refreshes the other form.
        if (dontRotateChildren) {
            setVector(QPointF(dx, dy) + c.loc);
            updateAngleAndLength();
        } else {
            // Floored at 0, as a negative length would flip the limb: 10 with a change of -15
            // gives 0.
            length = std::max(0.0, length + c.len);
            angle += c.ang;
            updateVector();
        }
    }
    if (moves(c.thick)) {
        const double value = std::max(0.0, thickness + c.thick);
        // The floor handles negative sums; this keeps an infinite one from replacing the
        // thickness.
        if (std::isfinite(value))
            thickness = value;
    }
    if (moves(c.ratio))
        ratio = std::max(0.0, ratio + c.ratio);
    if (moves(c.curve))
        curve += c.curve;
    if (moves(c.bend))
        setRubberBend(rubberBend() + c.bend);
    if (moves(c.cp1))
        editBezierHandles().cp1 += c.cp1;
    if (moves(c.cp2))
        editBezierHandles().cp2 += c.cp2;
    // A replacement, not a sum, and the setter clamps it to 0..2.
    if (c.bhm.value)
        setBezierHandleMode(*c.bhm.value);
    if (moves(c.tps))
        setTaperStart(std::max(0.0, taperStart() + c.tps));
    if (moves(c.tpm))
        setTaperMiddle(std::max(0.0, taperMiddle() + c.tpm));
    if (moves(c.tpe))
        setTaperEnd(std::max(0.0, taperEnd() + c.tpe));
    // Linked paints are skipped because the plain setters would unlink them.
    if (!c.col.isZero() && !colorLink().linked)
        setColor(addColorChange(color, c.col));
    if (!c.fill.isZero() && !fillLink().linked)
        setFillColor(addColorChange(fillColor(), c.fill));
    // Comes after the colour change, so it starts from the gradient `setColor` left, and
    // `setGradient` then sets `color` to the new first stop.
    if (!c.strokeGradient.isEmpty() && !gradientLink().linked)
        setGradient(applyGradientChange(gradient, c.strokeGradient));
    if (moves(c.sp))
        setImageStart(imageStart() + c.sp);
    if (moves(c.ep))
        setImageEnd(imageEnd() + c.ep);
    // Frame and image index are set outright, since adding to an index would pick an unrelated
    // entry.
    if (c.gf.value)
        segGroupFrame = *c.gf.value;
    if (c.ii.value)
        imageIndex = *c.ii.value;
    for (const MorphStrokeState& strokeChange : c.strokes) {
        // An empty id would otherwise match the first stroke that has no id. A change whose stroke
        // isn't in the segment is passed over.
        if (strokeChange.id.isEmpty())
            continue;
        const auto stroke =
            std::find_if(drawingStrokes.begin(), drawingStrokes.end(),
                         [&](const DrawingStroke& s) { return s.strokeId == strokeChange.id; });
        if (stroke != drawingStrokes.end())
            stroke->applyMorphChange(strokeChange);
    }
    reorderStrokesByIds(drawingStrokes, c.z.value);
}
