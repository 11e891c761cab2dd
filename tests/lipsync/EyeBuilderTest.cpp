/*
 * Checks that eye options become a clamped layout, then a clip of segments and strokes, then morph
 * channels that shut the eye. The layout tests call the geometry functions directly, while the
 * clip tests go through buildClip and read the first frame of the first clip layer. The small
 * readers below turn that frame into plain lists, so ids, stroke names and channels are compared
 * with their order. Morph states hold differences from the open eye, so the blink checks add them
 * to the built pose or compare them with differences of colour.
 */
#include "lipsync/EyeBuilder.h"

#include "model/Figure.h"
#include "model/Frame.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "model/MorphApply.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The default length of 100 still gives a clip 1024 high, the size that the blink sums rely on.
Group buildClip(EyeStyle style, bool twoEyes, double length = 100.0,
                EyeOptions options = EyeOptions::defaults()) {
    Group clip;
    // The 7 comes back as the id of the clip's figure.
    buildEyeClip(clip, 7, length, style, options, twoEyes);
    return clip;
}

// Returns a reference into the clip, so the clip must outlive whatever is read through it.
const Frame& clipFrame(const Group& clip) {
    return clip.clipLayers.front().frames.at(0);
}

QStringList channelNames(const Group& clip) {
    QStringList names;
    for (const MorphChannel& channel : clipFrame(clip).morphChannels)
        names << channel.name;
    return names;
}

std::vector<int> segmentIds(const Group& clip) {
    std::vector<int> ids;
    for (const Segment& segment : clipFrame(clip).figures.front().segments)
        ids.push_back(segment.id);
    return ids;
}

// The index is used unchecked, so segmentId must name a segment of the figure. The ids are copied
// out, which lets a caller pass a temporary clip.
QStringList strokeIds(const Group& clip, int segmentId) {
    QStringList ids;
    const Figure& figure = clipFrame(clip).figures.front();
    for (const DrawingStroke& stroke :
         figure.segments[std::size_t(figure.segmentIndex(segmentId))].drawingStrokes)
        ids << stroke.strokeId;
    return ids;
}

// Sets the seven numeric options beyond one end of their range, then beyond the other, and expects
// clamp to stop at the nearest limit.
TEST(EyeBuilder, OptionsClampIntoTheirRanges) {
    EyeOptions low;
    low.thickness = -3;
    low.eyeSize = 0;
    low.eyeShape = -1;
    low.spacing = 0;
    low.pupilSize = 0;
    low.pupilShape = -2;
    low.irisSize = 0;
    low.clamp();
    EXPECT_DOUBLE_EQ(low.thickness, 0.5);
    EXPECT_DOUBLE_EQ(low.eyeSize, 0.4);
    EXPECT_DOUBLE_EQ(low.eyeShape, 0.0);
    EXPECT_DOUBLE_EQ(low.spacing, 0.25);
    EXPECT_DOUBLE_EQ(low.pupilSize, 0.2);
    EXPECT_DOUBLE_EQ(low.pupilShape, 0.0);
    EXPECT_DOUBLE_EQ(low.irisSize, 0.4);
    EyeOptions high;
    high.thickness = 99;
    high.eyeSize = 9;
    high.eyeShape = 9;
    high.spacing = 9;
    high.pupilSize = 9;
    high.pupilShape = 9;
    high.irisSize = 9;
    high.clamp();
    EXPECT_DOUBLE_EQ(high.thickness, 20.0);
    EXPECT_DOUBLE_EQ(high.eyeSize, 1.4);
    EXPECT_DOUBLE_EQ(high.eyeShape, 1.0);
    EXPECT_DOUBLE_EQ(high.spacing, 0.85);
    // The limit lets a pupil outgrow its eye; the layout is what later shrinks it to fit.
    EXPECT_DOUBLE_EQ(high.pupilSize, 4.0);
    EXPECT_DOUBLE_EQ(high.pupilShape, 1.0);
    EXPECT_DOUBLE_EQ(high.irisSize, 1.4);
    const EyeOptions defaults = EyeOptions::defaults();
    EXPECT_EQ(defaults.lineColor, QColor(42, 32, 28));
    EXPECT_EQ(defaults.lidColor, QColor(214, 156, 128));
}

TEST(EyeBuilder, LayoutPlacesOneOrTwoEyes) {
    const EyeOptions options = EyeOptions::defaults();
    const EyeLayout one = computeEyeLayout(1000, EyeStyleLids, options, false);
    ASSERT_EQ(one.eyes.size(), 1u);
    EXPECT_EQ(one.eyes[0].index, 0);
    EXPECT_DOUBLE_EQ(one.eyes[0].centreX, 500);
    EXPECT_DOUBLE_EQ(one.eyes[0].centreY, 500);
    // This comes to 342, still below the 460 height cap once the shape has stretched it to about
    // 414.
    EXPECT_NEAR(one.eyes[0].radiusX, 0.38 * 1000 * 0.9, 1e-9);
    // eyeShape 0.6 makes it taller than wide.
    EXPECT_NEAR(one.eyes[0].radiusY, std::pow(2.6, 0.2) * one.eyes[0].radiusX, 1e-9);

    const EyeLayout two = computeEyeLayout(1000, EyeStylePixel, options, true);
    ASSERT_EQ(two.eyes.size(), 2u);
    // The sign of index tells the two sides apart, and lidShape slants by it; a lone eye has 0.
    EXPECT_EQ(two.eyes[0].index, -1);
    EXPECT_EQ(two.eyes[1].index, 1);
    EXPECT_DOUBLE_EQ(two.eyes[0].centreX, 500 - 275);
    EXPECT_DOUBLE_EQ(two.eyes[1].centreX, 500 + 275);
    // Room between the eye and the edge decides: 500 - 275 - 40.
    EXPECT_NEAR(two.eyes[0].radiusX, 185.0, 1e-9);

    // A tall big eye is capped at 0.46 of the size, its width recomputed.
    EyeOptions tall = options;
    // The height factor is 2.6 to the power of 2 * eyeShape - 1: 0.6 gives the exponent 0.2 above,
    // and 1.0 gives the full 2.6. Uncapped, this eye would be 0.38 * 1000 * 1.4 = 532 wide and
    // about 1383 high in radius, so the cap decides.
    tall.eyeShape = 1.0;
    tall.eyeSize = 1.4;
    const EyeGeometry capped = computeEyeLayout(1000, EyeStyleLids, tall, false).eyes[0];
    EXPECT_DOUBLE_EQ(capped.radiusY, 460);
    // The width follows from the capped height, about 177, so the eye keeps its proportions
    // instead of being squashed.
    EXPECT_NEAR(capped.radiusX, 460 / 2.6, 1e-9);
    // A huge pupil is shrunk into the eye with its proportions kept.
    EyeOptions pupil = options;
    pupil.pupilSize = 4.0;
    pupil.pupilShape = 1.0;
    const EyeGeometry full = computeEyeLayout(1000, EyeStyleLids, pupil, false).eyes[0];
    // The height meets its limit first here: about 406 of the eye's 414, which at six to one
    // leaves a pupil radius of about 68 across.
    EXPECT_NEAR(full.pupilRadiusY, 0.98 * full.radiusY, 1e-9);
    EXPECT_NEAR(full.pupilRadiusY / full.pupilRadiusX, 6.0, 1e-9);
}

TEST(EyeBuilder, PixelCellsAndLidsFollowTheEye) {
    EyeGeometry flat;
    flat.centreX = flat.centreY = 50;
    flat.radiusX = 40;
    flat.radiusY = 2;
    const std::vector<PixelEyeCell> flatCells = pixelEyeCells(flat);
    ASSERT_FALSE(flatCells.empty());
    // Two rows of at most seven columns.
    EXPECT_LE(flatCells.size(), 14u);
    // The eye is 4 high, so two rows take 2.0 each, and a cell's rectangle is 0.4 taller than its
    // row.
    EXPECT_NEAR(flatCells.front().rect.height(), 2.0 + 0.4, 1e-9);

    EyeGeometry round = flat;
    round.radiusY = 40;
    const std::vector<PixelEyeCell> cells = pixelEyeCells(round);
    const auto middle =
        std::count_if(cells.begin(), cells.end(), [](const PixelEyeCell& c) { return c.middle; });
    EXPECT_EQ(middle, 7) << "the middle row of seven";
    EXPECT_TRUE(cells.front().edge);

    // The right eye's lids slant the other way.
    EyeGeometry left = round;
    left.index = -1;
    EyeGeometry right = round;
    right.index = 1;
    const LidShape l = lidShape(left, true, 1.0);
    const LidShape r = lidShape(right, true, 1.0);
    // With y growing downwards, the left lid's corner drops below the lid's height and the right
    // one's stays above it, from the same slant.
    EXPECT_GT(l.outline[1].p3.y(), l.height);
    EXPECT_LT(r.outline[1].p3.y(), r.height);
    // The vector is as long as the lid is high, pointing up for an upper lid and down for a lower
    // one.
    EXPECT_EQ(l.vector, QPointF(0, -l.height));
    EXPECT_EQ(lidShape(left, false, 0).vector, QPointF(0, l.height));
}

// A second eye repeats the first one's segment ids with 10 added, but adds no channels: one Blink
// drives both eyes.
TEST(EyeBuilder, ClipSegmentsStrokesAndChannelsPerStyle) {
    const struct {
        EyeStyle style;
        bool twoEyes;
        std::vector<int> ids;
        QStringList channels;
    } rows[] = {
        {EyeStyleLids,
         false,
         {1, 2, 3, 6, 7, 4, 5},
         {"Blink", "Upper Lid", "Lower Lid", "Lid Angle"}},
        {EyeStyleLids,
         true,
         {1, 2, 3, 6, 7, 4, 5, 11, 12, 13, 16, 17, 14, 15},
         {"Blink", "Upper Lid", "Lower Lid", "Lid Angle"}},
        {EyeStyleFlatten, true, {1, 2, 3, 11, 12, 13}, {"Blink"}},
        {EyeStylePixel, false, {1, 2, 3}, {"Blink"}},
    };
    for (const auto& row : rows) {
        // A failure shows the style's number in the tens and 1 in the units for two eyes.
        SCOPED_TRACE(int(row.style) * 10 + int(row.twoEyes));
        const Group clip = buildClip(row.style, row.twoEyes);
        EXPECT_EQ(segmentIds(clip), row.ids);
        EXPECT_EQ(channelNames(clip), row.channels);
        EXPECT_EQ(clip.lookTargets, (row.twoEyes ? std::vector<int>{2, 12} : std::vector<int>{2}));
        EXPECT_EQ(clip.name, QStringLiteral("Eyes"));
        EXPECT_EQ(clipFrame(clip).figures.front().id, 7);
        // The suffix is not always the segment's id: these strokes sit in segment 3 but end in 1,
        // while the lid in segment 17 ends in 17.
        const QStringList iris = strokeIds(clip, 3);
        EXPECT_EQ(iris, (QStringList{"iris-1", "pupil-1", "shine-1"}));
        if (row.style == EyeStylePixel) {
            EXPECT_TRUE(strokeIds(clip, 1).front().startsWith("px-1-"));
        } else {
            EXPECT_EQ(strokeIds(clip, 1), QStringList{"sclera-1"});
        }
        if (row.style == EyeStyleLids && row.twoEyes) {
            EXPECT_EQ(strokeIds(clip, 17), QStringList{"lid-17"});
        }
    }

    // Options switched off leave their strokes out altogether, so segment 3 remains with the pupil
    // alone.
    EyeOptions bare = EyeOptions::defaults();
    bare.iris = false;
    bare.shine = false;
    EXPECT_EQ(strokeIds(buildClip(EyeStyleFlatten, false, 100, bare), 3), QStringList{"pupil-1"});
}

TEST(EyeBuilder, ClipSizeFollowsTheSegment) {
    const Group small = buildClip(EyeStyleLids, true, 0.2);
    EXPECT_DOUBLE_EQ(small.length, 1024);
    EXPECT_DOUBLE_EQ(small.width, 1024);
    const Group big = buildClip(EyeStyleLids, true, 3000);
    EXPECT_DOUBLE_EQ(big.length, 3000);
    // The figure starts half the clip's length above the origin, which puts the origin at the
    // clip's centre.
    EXPECT_EQ(clipFrame(big).figures.front().location, QPointF(0, -1500));
}

// Blinking the built clip shuts it: the lids meet across the eye centre, the
// flattened white is thin, and pixel cells take the lid colour.
TEST(EyeBuilder, BlinkShutsTheEye) {
    const Group lids = buildClip(EyeStyleLids, false);
    const MorphChannel* blink = clipFrame(lids).findMorph("Blink");
    ASSERT_NE(blink, nullptr);
    ASSERT_EQ(blink->stops.size(), 1u);
    EXPECT_DOUBLE_EQ(blink->stops[0].pos, 1.0);
    const MorphFigureState& shut = blink->stops[0].changes.figures.front();
    ASSERT_EQ(shut.segments.size(), 2u) << "both lid pivots";
    const Figure& figure = clipFrame(lids).figures.front();
    for (const MorphSegmentState& state : shut.segments) {
        // The pivot hangs from the clip's bottom centre; the eye centre is
        // the clip's origin.
        const Segment& pivot = figure.segments[std::size_t(figure.segmentIndex(state.id))];
        // The state's loc is a shift added to the pivot's own dy, not a new position.
        const double shutY = 1024.0 / 2.0 + pivot.dy + state.loc.y();
        // Upper pivot ends e below the centre when shut, lower e above it.
        EXPECT_NEAR(shutY, state.id == 4 ? 0.75 * 10.24 : -0.75 * 10.24, 1e-6) << state.id;
    }
    const MorphChannel* angle = clipFrame(lids).findMorph("Lid Angle");
    ASSERT_NE(angle, nullptr);
    EXPECT_DOUBLE_EQ(angle->min, -1);
    ASSERT_EQ(angle->stops.size(), 2u);

    // The clip is kept in a variable because the state below is a reference into it.
    const Group flat = buildClip(EyeStyleFlatten, false);
    const MorphSegmentState& white =
        clipFrame(flat).findMorph("Blink")->stops[0].changes.figures[0].segments[0];
    EXPECT_EQ(white.id, 1);
    ASSERT_EQ(white.strokes.size(), 1u);
    EXPECT_EQ(white.strokes[0].id, QStringLiteral("sclera-1"));
    EXPECT_EQ(white.strokes[0].n, 4);

    EyeOptions options = EyeOptions::defaults();
    const Group pixel = buildClip(EyeStylePixel, false, 100, options);
    const auto& pixelStates =
        clipFrame(pixel).findMorph("Blink")->stops[0].changes.figures[0].segments;
    ASSERT_EQ(pixelStates.size(), 2u) << "the cells and the fading iris holder";
    EXPECT_EQ(pixelStates[0].id, 1);
    EXPECT_EQ(pixelStates[1].id, 3);
    const MorphGradientChange& fade = pixelStates[1].strokes.front().fillGradient;
    ASSERT_EQ(fade.stops.size(), 1u);
    // A difference again: -255 takes an opaque colour's alpha down to 0.
    EXPECT_EQ(fade.stops[0].color.a, -255);
    // A non-edge, non-middle cell turns from sclera to lid colour.
    const QColor from = options.scleraColor;
    const QColor to = options.lidColor;
    const bool found =
        std::any_of(pixelStates[0].strokes.begin(), pixelStates[0].strokes.end(),
                    [&](const MorphStrokeState& s) {
                        // front needs a stop to read, and a cell has one only if its colour
                        // changes; equal colours give an empty list, as the last check shows.
                        const auto& c = s.fillGradient.stops.front().color;
                        return c.r == to.red() - from.red() && c.g == to.green() - from.green();
                    });
    EXPECT_TRUE(found);
    EXPECT_TRUE(fillColorDelta(from, from).stops.empty());
}

TEST(EyeBuilder, FlattenedStrokeShutsToItsOutlineHeight) {
    // A stroke reaching 50 above and below the line; shut, its points sit
    // at f times their distance from it.
    struct Case {
        const char* what;
        double thickness;
        double reach;
        // The share of its distance from the line that a point keeps: 1 leaves the stroke as it
        // is, 0 lays it flat.
        double f;
    };
    // The first case wants 10 * 0.72 = 7.2 of an open height of 100, so f is 0.072: p0 moves from
    // -30 to 16.4 and cp1 from 70 to 23.6, which are 7.2 apart. A thickness of 1000 would ask for
    // 720, hence the limit of 1. With no reach the open height is 0 and there is nothing to divide
    // by.
    for (const Case& c : {Case{"0.72 of the width high", 10.0, 50.0, 10.0 * 0.72 / 100.0},
                          Case{"never taller than open", 1000.0, 50.0, 1.0},
                          Case{"no width lies on the line", -3.0, 50.0, 0.0},
                          Case{"already on the line", 10.0, 0.0, 0.0}}) {
        SCOPED_TRACE(c.what);
        const double lineY = 20.0;
        DrawingStroke stroke;
        stroke.strokeId = QStringLiteral("lid");
        stroke.thickness = c.thickness;
        ThickCubic piece;
        piece.p0 = QPointF(0, lineY - c.reach);
        piece.cp1 = QPointF(10, lineY + c.reach);
        piece.cp2 = QPointF(20, lineY - c.reach / 2);
        piece.p3 = QPointF(30, lineY);
        stroke.cubics = {piece};
        ThickCubic shut = piece;
        for (QPointF* p : {&shut.p0, &shut.cp1, &shut.cp2, &shut.p3})
            p->setY(lineY + (p->y() - lineY) * c.f);
        const std::vector<ThickCubic> expected{shut};
        // Both sides end in the same kind of state, so what is compared is where the points land;
        // x must not move.
        EXPECT_EQ(flattenStrokeState(stroke, lineY),
                  strokeMorphState(QStringLiteral("lid"), stroke, expected));
    }
}

} // namespace
