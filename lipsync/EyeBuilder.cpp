/*
 * Builds a clip of one or two eyes: a single figure whose segments carry the drawing, plus
 * channels that shut the eyes or tilt their lids. For each eye buildEyeClip adds the white, a look
 * pivot, a holder for iris, pupil and shine and, in the lid style, two lids. Meanwhile the helpers
 * collect each eye's changes in EyeChannels; after the loop these lists become the frame's
 * channels, so one channel drives both eyes. References to new segments and strokes are held while
 * building, so the vectors they point into must not reallocate in between.
 */
#include "lipsync/EyeBuilder.h"

#include "model/Figure.h"
#include "model/Group.h"
#include "model/Layer.h"

#include <QStringBuilder>

#include <algorithm>
#include <cmath>

namespace {

// Start and end are fractions of the drawing's box: (0.5, 0.5) to (0.5, 1.0) lays the segment from
// the middle of the box to its bottom edge. Only the size of rect counts; its origin is dropped.
void setInkFrame(Segment& segment, const QRectF& rect, const QPointF& start, const QPointF& end) {
    segment.setInkRestBounds(QRectF(0.0, 0.0, rect.width(), rect.height()));
    segment.setImageStart(start);
    segment.setImageEnd(end);
    segment.inkLocalSpace = true;
}

std::vector<ThickCubic> pieces(const std::array<ThickCubic, 4>& cubics) {
    return {cubics.begin(), cubics.end()};
}

// Scales the control points alone, so a caller with an outline has to scale its width by the same
// k.
std::vector<ThickCubic> scaled(const std::array<ThickCubic, 4>& cubics, double k) {
    std::vector<ThickCubic> out = pieces(cubics);
    for (ThickCubic& c : out) {
        c.p0 *= k;
        c.cp1 *= k;
        c.cp2 *= k;
        c.p3 *= k;
    }
    return out;
}

QRectF centredRect(const QPointF& centre, double halfWidth, double halfHeight) {
    return QRectF(centre.x() - halfWidth, centre.y() - halfHeight, 2.0 * halfWidth,
                  2.0 * halfHeight);
}

// Iris, pupil and shine on the holder, centred on its drawing; returns the
// holder's half length so that the drawing's centre lands on the eye centre.
double buildIrisDrawing(Segment& holder, const EyeGeometry& eye, EyeStyle style,
                        const EyeOptions& options, int scleraId) {
    // Both eyes share one figure, so the white's id goes into each stroke id to keep them apart:
    // "iris-1" and "iris-11".
    const QString number = QString::number(scleraId);
    const auto id = [&number](const char* role) -> QString {
        return QLatin1String(role) % QLatin1Char('-') % number;
    };
    const auto add = [&holder](const QString& strokeId, std::vector<ThickCubic> cubics,
                               const QColor& color) {
        addEyeStroke(holder.drawingStrokes, strokeId, std::move(cubics), color, color, 0.0);
    };
    const double prx = eye.pupilRadiusX;
    const double pry = eye.pupilRadiusY;
    if (style == EyeStylePixel) {
        // Pixel drawings keep clip units one to one. The box takes the larger of iris and pupil,
        // and the 0.5 floor keeps it from collapsing.
        const double wx = std::max(0.5, 2.0 * std::max(prx, eye.irisRadiusX));
        const double wy = std::max(0.5, 2.0 * std::max(pry, eye.irisRadiusY));
        setInkFrame(holder, QRectF(0, 0, wx, wy), {0.5, 0.5}, {0.5, 1.0});
        const QPointF c(wx / 2.0, wy / 2.0);
        if (options.iris)
            add(id("iris"), pieces(rectCubics(centredRect(c, eye.irisRadiusX, eye.irisRadiusY))),
                options.irisColor);
        add(id("pupil"), pieces(rectCubics(centredRect(c, prx, pry))), options.pupilColor);
        if (options.shine) {
            const double s = std::max(0.05, 0.38 * std::min(prx, pry));
            add(id("shine"),
                pieces(rectCubics(centredRect(c - QPointF(0.32 * prx, 0.36 * pry), s, s))),
                options.shineColor);
        }
        return wy / 2.0;
    }
    // Without an iris its radii are left out, so the pupil alone sets the scale. The 0.05 floor
    // keeps the division for q finite.
    const double g = options.iris ? std::max({eye.irisRadiusX, eye.irisRadiusY, prx, pry, 0.05})
                                  : std::max({prx, pry, 0.05});
    setInkFrame(holder, QRectF(0, 0, 1024, 1024), {0.5, 0.5}, {0.5, 1.0});
    // The largest radius fills most of the 1024 square.
    const double q = 430.08 / g;
    const QPointF c(512.0, 512.0);
    if (options.iris)
        add(id("iris"),
            pieces(ellipseCubics(c, std::max(0.5, q * eye.irisRadiusX),
                                 std::max(0.5, q * eye.irisRadiusY))),
            options.irisColor);
    add(id("pupil"), pieces(ellipseCubics(c, std::max(0.5, q * prx), std::max(0.5, q * pry))),
        options.pupilColor);
    if (options.shine) {
        // For a round pupil of radius 100 the shine has radius 38 and sits 32 to the left of and
        // 36 above the centre, all times q.
        const double r = std::max(0.5, q * std::max(0.05, 0.38 * std::min(prx, pry)));
        add(id("shine"), pieces(ellipseCubics(c - QPointF(0.32 * q * prx, 0.36 * q * pry), r, r)),
            options.shineColor);
    }
    // Undoes q, since 512 drawing units are laid along this length. With g = 100, q is 4.3008 and
    // the result about 119.05, so a radius drawn as 430.08 comes out as 430.08 * 119.05 / 512 =
    // 100 again.
    return g * 512.0 / 430.08;
}

MorphSegmentState segmentState(int id) {
    MorphSegmentState state;
    state.id = id;
    return state;
}

// Changes gathered over the eyes, one list per channel, or per stop in the case of the lid angle.
struct EyeChannels {
    std::vector<MorphSegmentState> blink;
    std::vector<MorphSegmentState> upper;
    std::vector<MorphSegmentState> lower;
    std::vector<MorphSegmentState> angleMinus;
    std::vector<MorphSegmentState> anglePlus;

    // An eye adds at most two changes to each list.
    explicit EyeChannels(std::size_t eyes) {
        for (auto* list : {&blink, &upper, &lower, &angleMinus, &anglePlus})
            list->reserve(2 * eyes);
    }
};

// Adds the white as the eye's root segment, running the full height of the clip. Child vectors are
// therefore measured from the clip's bottom centre, and the white clips what hangs on it.
void addSclera(Figure& figure, EyeChannels& channels, const EyeGeometry& eye, EyeStyle style,
               const EyeOptions& options, int id, double size, double outline) {
    Segment& sclera = addEyeSegment(figure.segments, id, -1, {0.0, size}, false);
    sclera.clipsChildren = true;
    if (style == EyeStylePixel) {
        setInkFrame(sclera, QRectF(0, 0, size, size), {0.5, 0.0}, {0.5, 1.0});
        MorphSegmentState shut = segmentState(id);
        const std::vector<PixelEyeCell> cells = pixelEyeCells(eye);
        sclera.drawingStrokes.reserve(cells.size());
        shut.strokes.reserve(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const PixelEyeCell& cell = cells[i];
            const QColor fill = cell.edge ? options.lineColor : options.scleraColor;
            // Edge cells have the line color open and shut. Middle cells change to it and form the
            // closed line, and the remaining cells take the lid color.
            const QColor shutColor =
                cell.edge || cell.middle ? options.lineColor : options.lidColor;
            const QString strokeId =
                QStringLiteral("px-") % QString::number(id) % QLatin1Char('-') % QString::number(i);
            addEyeStroke(sclera.drawingStrokes, strokeId, pieces(rectCubics(cell.rect)),
                         options.lineColor, fill, 0);
            // Cells that keep their color, as edge cells do, need no entry in the change.
            if (fill == shutColor)
                continue;
            MorphStrokeState stroke;
            stroke.id = strokeId;
            stroke.n = 4;
            stroke.fillGradient = fillColorDelta(fill, shutColor);
            shut.strokes.push_back(std::move(stroke));
        }
        if (!shut.strokes.empty())
            channels.blink.push_back(std::move(shut));
    } else {
        setInkFrame(sclera, QRectF(0, 0, 1024, 1024), {0.5, 0.0}, {0.5, 1.0});
        // Children are clipped to the white's fill, not its outline.
        sclera.clipMaskMode = 1;
        // The layout runs over size and the drawing over 1024, so points, outline width and the
        // flattening line all take this factor. With size 2048, k is 0.5 and an outline of 40
        // becomes 20.
        const double k = 1024.0 / size;
        addEyeStroke(sclera.drawingStrokes, QStringLiteral("sclera-") + QString::number(id),
                     scaled(ellipseCubics({eye.centreX, eye.centreY}, eye.radiusX, eye.radiusY), k),
                     options.lineColor, options.scleraColor, outline * k);
        // Comes after the stroke is added, because the flattened shape is worked out from the
        // segment's strokes.
        if (style == EyeStyleFlatten)
            channels.blink.push_back(flattenSegmentState(sclera, eye.centreY * k));
    }
}

// Pixel eyes fade iris, pupil and shine out as they shut.
void addPixelFade(EyeChannels& channels, const Segment& holder) {
    // The holder's strokes must already be built, as the fade is derived from their fills.
    MorphSegmentState fade = segmentState(holder.id);
    fade.strokes.reserve(holder.drawingStrokes.size());
    for (const DrawingStroke& stroke : holder.drawingStrokes) {
        // A change names its stroke by id and starts from the first gradient stop, so a stroke
        // lacking either is passed over.
        if (stroke.strokeId.isEmpty() || stroke.fillGradient->stops.empty())
            continue;
        const QColor c = stroke.fillGradient->stops.front().color;
        // Keeping red, green and blue makes the change pure alpha: an opaque fill gives (0, 0, 0,
        // -255).
        QColor clear = c;
        clear.setAlpha(0);
        MorphStrokeState change;
        change.id = stroke.strokeId;
        change.n = int(stroke.cubics.size());
        change.fillGradient = fillColorDelta(c, clear);
        fade.strokes.push_back(std::move(change));
    }
    if (!fade.strokes.empty())
        channels.blink.push_back(std::move(fade));
}

void addLid(Figure& figure, EyeChannels& channels, const EyeGeometry& eye,
            const EyeOptions& options, int base, bool upper, double size, double k, double outline,
            double overlap) {
    // An open lid waits outside the eye: radiusY plus half the line width, 16 percent of the
    // smaller radius and one unit. With radii 200 and 250 and thickness * k = 10, a = 250 + 5 + 32
    // + 1 = 288.
    const double a = std::max(0.0, std::max(0.0, options.thickness * k) * 0.5 +
                                       0.16 * std::min(eye.radiusX, eye.radiusY) + 1.0) +
                     eye.radiusY;
    const double rest = upper ? -a : a;
    const LidShape shape = lidShape(eye, upper, 0.0);
    // Upper lid pivot and lid get base + 4 and base + 5, the lower pair base + 6 and base + 7. The
    // pivot carries the shutting movement and the lid the change of shape.
    const int pivotId = base + (upper ? 4 : 6);
    const int lidId = pivotId + 1;
    // Measured from the white's lower end, so the pivot ends at size / 2 + rest. With size 1024
    // and rest -288 the vector's y is -800, which lands at 224.
    addEyeSegment(figure.segments, pivotId, base + 1, {eye.centreX - size / 2.0, rest - size / 2.0},
                  true);
    Segment& lid = addEyeSegment(figure.segments, lidId, pivotId, shape.vector, false);
    setInkFrame(lid, QRectF(0, 0, shape.width, shape.height), shape.imageStart, shape.imageEnd);
    lid.clipToParent = true;
    lid.drawOver = true;
    lid.ignoreFillOnly = true;
    const QString strokeId = QStringLiteral("lid-") + QString::number(lidId);
    addEyeStroke(lid.drawingStrokes, strokeId, pieces(shape.outline), options.lineColor,
                 options.lidColor, outline);

    // Shut, the lids overlap by twice `overlap` across the eye centre.
    MorphSegmentState shut = segmentState(pivotId);
    // With a = 288 and overlap = 4 the upper pivot moves by 292, from -288 to 4, and the lower one
    // by -292, from 288 to -4.
    shut.loc = QPointF(0.0, upper ? overlap + a : -(overlap + a));
    // The same change goes into Blink and into the lid's own channel, so the lids can shut
    // together or one at a time.
    channels.blink.push_back(shut);
    (upper ? channels.upper : channels.lower).push_back(shut);

    const DrawingStroke& stroke = lid.drawingStrokes.front();
    // Both angle stops bend the same rest outline.
    std::array<CubicHandles, 4> restHandles;
    std::transform(shape.outline.begin(), shape.outline.end(), restHandles.begin(), cubicHandles);
    MorphSegmentState minus = segmentState(lidId);
    minus.strokes.push_back(
        strokeMorphState(strokeId, stroke, lidShape(eye, upper, -1).outline, restHandles));
    MorphSegmentState plus = segmentState(lidId);
    plus.strokes.push_back(
        strokeMorphState(strokeId, stroke, lidShape(eye, upper, 1).outline, restHandles));
    channels.angleMinus.push_back(std::move(minus));
    channels.anglePlus.push_back(std::move(plus));
}

// Channels and stops are appended and filled where they lie, as the clip's
// segments are.
MorphChannel& addOffChannel(Frame& frame, const QString& name, double min, double max) {
    // The reference lasts only until the frame's channel list reallocates; buildEyeClip reserves
    // room for four.
    MorphChannel& channel = frame.morphChannels.emplace_back();
    channel.name = name;
    channel.min = min;
    channel.max = max;
    return channel;
}

void addChannelStop(MorphChannel& channel, double position, int figureId,
                    std::vector<MorphSegmentState> segments) {
    MorphStop& stop = channel.stops.emplace_back();
    stop.pos = position;
    MorphFigureState& figure = stop.changes.figures.emplace_back();
    figure.id = figureId;
    figure.segments = std::move(segments);
}

} // namespace

// The returned reference points into the vector and is lost when that reallocates, so a caller
// that keeps it reserves room first. Angle and length follow from the vector and must be refreshed
// again after a later setVector.
Segment& addEyeSegment(std::vector<Segment>& segments, int id, int parent, const QPointF& vector,
                       bool dontRotateChildren) {
    Segment& segment = segments.emplace_back();
    segment.id = id;
    segment.parent = parent;
    segment.setVector(vector);
    segment.updateAngleAndLength();
    segment.thickness = 0.0;
    segment.dontRotateChildren = dontRotateChildren;
    return segment;
}

// Makes a closed, filled shape with a single fill color. A negative width becomes zero, and the
// reference is valid only until the stroke list reallocates.
DrawingStroke& addEyeStroke(std::vector<DrawingStroke>& strokes, const QString& strokeId,
                            std::vector<ThickCubic> cubics, const QColor& lineColor,
                            const QColor& fillColor, double width) {
    DrawingStroke& stroke = strokes.emplace_back();
    stroke.strokeId = strokeId;
    stroke.cubics = std::move(cubics);
    stroke.setColor(lineColor);
    stroke.setThickness(std::max(0.0, width));
    stroke.setFilled(true);
    stroke.setClosed(true);
    stroke.setFillPaintMode(0);
    stroke.setFillGradient(GradientData::fromColor(fillColor));
    return stroke;
}

// Stores the difference from rest to target cubic by cubic, over the shorter of the two lists.
// Cubics covered by restHandles use those ready handles, which saves work when several targets
// share one rest shape; any beyond them are compared without.
MorphStrokeState strokeMorphState(const QString& strokeId, const DrawingStroke& rest,
                                  std::span<const ThickCubic> target,
                                  std::span<const CubicHandles> restHandles) {
    MorphStrokeState state;
    state.id = strokeId;
    state.n = int(std::min(target.size(), rest.cubics.size()));
    state.cubics.reserve(std::size_t(state.n));
    for (std::size_t i = 0; i < std::size_t(state.n); ++i)
        state.cubics.push_back(i < restHandles.size()
                                   ? diffCubic(rest.cubics[i], restHandles[i], target[i])
                                   : diffCubic(rest.cubics[i], target[i]));
    return state;
}

// Squeezes the outline towards the horizontal line at lineY. With thickness 20 and a farthest
// control point 200 away, f = 20 * 0.72 / 400 = 0.036, so that point ends 7.2 from the line. The
// cap at 1 keeps a thick outline from stretching the shape, and a stroke already on the line skips
// the division by zero.
MorphStrokeState flattenStrokeState(const DrawingStroke& stroke, double lineY) {
    double reach = 0.0;
    for (const ThickCubic& c : stroke.cubics)
        for (const QPointF& p : {c.p0, c.cp1, c.cp2, c.p3})
            reach = std::max(reach, std::abs(p.y() - lineY));
    // Shut, the stroke is 0.72 of its outline width high.
    const double f =
        reach < 1e-6 ? 0.0 : std::min(1.0, std::max(0.0, stroke.thickness) * 0.72 / (2.0 * reach));
    std::vector<ThickCubic> target = stroke.cubics;
    for (ThickCubic& c : target)
        for (QPointF* p : {&c.p0, &c.cp1, &c.cp2, &c.p3})
            p->setY(lineY + (p->y() - lineY) * f);
    return strokeMorphState(stroke.strokeId, stroke, target);
}

MorphSegmentState flattenSegmentState(const Segment& segment, double lineY) {
    MorphSegmentState state = segmentState(segment.id);
    // Strokes without an id or cubics are left out, so the result may hold no strokes.
    for (const DrawingStroke& stroke : segment.drawingStrokes)
        if (!stroke.strokeId.isEmpty() && !stroke.cubics.empty())
            state.strokes.push_back(flattenStrokeState(stroke, lineY));
    return state;
}

// Equal colors give a change without stops. Otherwise one stop holds the signed channel
// differences, enough for fills of a single color: white to black is (-255, -255, -255, 0).
MorphGradientChange fillColorDelta(const QColor& from, const QColor& to) {
    MorphGradientChange change;
    if (from.rgba() == to.rgba())
        return change;
    change.stops.push_back({0.0,
                            {to.red() - from.red(), to.green() - from.green(),
                             to.blue() - from.blue(), to.alpha() - from.alpha()}});
    return change;
}

void addSingleStopChannel(Frame& frame, const QString& name, int figureId,
                          std::vector<MorphSegmentState> segments) {
    // With nothing to change the frame gets no channel, so flattened and pixel eyes have Blink but
    // no lid channels.
    if (segments.empty())
        return;
    addChannelStop(addOffChannel(frame, name, 0.0, 1.0), 1.0, figureId, std::move(segments));
}

void addLidAngleChannel(Frame& frame, int figureId, std::vector<MorphSegmentState> minus,
                        std::vector<MorphSegmentState> plus) {
    if (minus.empty() && plus.empty())
        return;
    // The rest shape lies at 0, between the two stops, and a side without changes gets no stop.
    MorphChannel& channel = addOffChannel(frame, QStringLiteral("Lid Angle"), -1.0, 1.0);
    channel.stops.reserve(2);
    if (!minus.empty())
        addChannelStop(channel, -1.0, figureId, std::move(minus));
    if (!plus.empty())
        addChannelStop(channel, 1.0, figureId, std::move(plus));
}

void buildEyeClip(Group& clip, int figureId, double length, EyeStyle style, EyeOptions options,
                  bool twoEyes) {
    // Clamped before any size is derived from it; this is a local copy, so the caller's options
    // stay as they are.
    options.clamp();
    // Lengths below 1 count as 1, which keeps the division for k finite. A length of 200 gives s0
    // = 1024 and k = 5.12; a length of 2048 gives s0 = 2048 and k = 1.
    const double l = std::max(1.0, length);
    const double s0 = std::max(1024.0, l);
    // Clip units per scene unit: the clip's handles span the segment.
    const double k = s0 / l;
    // Thickness is a percentage of the clip size here: 2 gives 20.48 at s0 = 1024.
    const double outline = s0 * options.thickness / 100.0;
    // The overlap grows with the thickness but stays at least 0.75 scene units. At k = 5.12 a
    // thickness of 2 gives max(3.584, 3.84) = 3.84.
    const double overlap = std::max(0.35 * options.thickness * k, 0.75 * k);
    const EyeLayout layout = computeEyeLayout(s0, style, options, twoEyes);
    const double s = layout.size;

    // The clip's one layer, key and figure are built where they lie, not
    // built aside and moved in.
    clip.clipLayers.clear();
    Layer& layer = clip.clipLayers.emplace_back();
    layer.name = QStringLiteral("Layer 1");
    Frame& frame = layer.frames[0];
    Figure& figure = frame.figures.emplace_back();
    figure.id = figureId;
    // Half the size up, so that the root segments of length s run from -s / 2 to s / 2.
    figure.location = QPointF(0.0, -s / 2.0);
    // An eye has at most seven segments: white, look pivot, holder, and a pivot and lid for each
    // of two lids. Without this room, adding one could invalidate a reference still in use.
    figure.segments.reserve(layout.eyes.size() * 7);
    EyeChannels channels(layout.eyes.size());
    for (std::size_t n = 0; n < layout.eyes.size(); ++n) {
        const EyeGeometry& eye = layout.eyes[n];
        // The first eye uses ids 1 to 7 and the second 11 to 17, so they cannot clash.
        const int base = 10 * int(n);
        clip.lookTargets.push_back(base + 2);
        addSclera(figure, channels, eye, style, options, base + 1, s, outline);
        // The look pivot runs from the clip's bottom centre to the eye centre.
        addEyeSegment(figure.segments, base + 2, base + 1, {eye.centreX - s / 2.0, eye.centreY - s},
                      false);
        // The vector is provisional: the real length is known once the iris drawing is built, and
        // it is set again below.
        Segment& holder = addEyeSegment(figure.segments, base + 3, base + 2, {0.0, 1.0}, false);
        holder.clipToParent = true;
        // Iris, pupil and shine.
        holder.drawingStrokes.reserve(3);
        // Drawn over the white it is clipped to, not under its fill.
        holder.ignoreFillOnly = true;
        const double half = buildIrisDrawing(holder, eye, style, options, base + 1);
        holder.setVector(QPointF(0.0, half));
        holder.updateAngleAndLength();
        if (style == EyeStylePixel)
            addPixelFade(channels, holder);
        // The lower lid is added first, so its segments precede the upper lid's although their ids
        // are higher.
        if (style == EyeStyleLids)
            for (const bool upper : {false, true})
                addLid(figure, channels, eye, options, base, upper, s, k, outline, overlap);
    }

    // Done after the loop because each channel takes the changes of all eyes at once; the lists
    // are moved out and not used again.
    frame.morphChannels.reserve(4);
    addSingleStopChannel(frame, QStringLiteral("Blink"), figureId, std::move(channels.blink));
    addSingleStopChannel(frame, QStringLiteral("Upper Lid"), figureId, std::move(channels.upper));
    addSingleStopChannel(frame, QStringLiteral("Lower Lid"), figureId, std::move(channels.lower));
    addLidAngleChannel(frame, figureId, std::move(channels.angleMinus),
                       std::move(channels.anglePlus));
    clip.origin = QPointF(0.0, 0.0);
    clip.length = s;
    clip.width = s;
    // The handles run from the top centre to the bottom centre, a span of s, which is what k
    // assumes when it maps scene units to clip units.
    clip.handleStart = QPointF(0.5, 0.0);
    clip.handleEnd = QPointF(0.5, 1.0);
    clip.name = QStringLiteral("Eyes");
}
