/*
 * Checks how a captured pointer path becomes a drawn stroke, or counts as a click, once
 * finishDrawnStroke gets it. A test sets the active tool and its colour slot, builds a capture
 * with captured, hands it over, and reads the result from key().figures, the undo list, the
 * replace target or the selection. strokesOf gives the strokes in scene space, so they compare
 * directly with the captured samples. Slots, build session and replace target outlast a stroke, so
 * the fixture saves or clears them.
 */
#include "../../geometry/FigureFixtures.h"
#include "../../tools/ToolTestSupport.h"

#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/DrawnStroke.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <QLineF>

#include <cmath>

namespace {

// A wavy arc of 51 samples about 6 units apart.
std::vector<QPointF> wavyArc() {
    std::vector<QPointF> points;
    // The angle goes from 10 to 200 degrees in steps of 3.8, so i = 25 stands at 105. The 51
    // samples make 50 intervals, the number of pieces expected when no sample is dropped.
    for (int i = 0; i <= 50; ++i) {
        const double a = (10 + 190.0 * i / 50) * M_PI / 180;
        points.emplace_back(100 * std::cos(a), 100 * std::sin(a) * (1 + 0.3 * std::sin(5 * a)));
    }
    return points;
}

// Pressures rising evenly from 0.2 to 1.
std::vector<double> rampPressures(std::size_t count) {
    // The count has to be at least 2, since the last sample's index is the divisor. With 51
    // samples the step is 0.016 and sample 25 gets 0.6.
    std::vector<double> pressures;
    for (std::size_t i = 0; i < count; ++i)
        pressures.push_back(0.2 + 0.8 * double(i) / double(count - 1));
    return pressures;
}

// The cross product of the chord and the vector to the point, divided by the chord's length, is
// the distance at right angles to the line. For a chord from (0, 0) to (10, 0) and the point (3,
// 4) that is 40 / 10 = 4.
double distanceFromChord(const ThickCubic& piece, QPointF point) {
    const QLineF chord(piece.p0, piece.p3);
    // A piece that ends where it starts has no direction to measure from and would divide by zero,
    // so the distance to its start is used.
    if (chord.length() < 1e-9)
        return QLineF(piece.p0, point).length();
    const QPointF d = point - piece.p0;
    return std::abs(d.x() * chord.dy() - d.y() * chord.dx()) / chord.length();
}

// A cubic is straight when both its control points lie on the line through its ends. An empty list
// passes as straight, so the tests that expect straight pieces check their number as well.
bool straightPieces(const std::vector<ThickCubic>& cubics) {
    for (const ThickCubic& piece : cubics)
        if (distanceFromChord(piece, piece.cp1) > 1e-6 ||
            distanceFromChord(piece, piece.cp2) > 1e-6)
            return false;
    return true;
}

// The service as the canvas drives it on release, without a widget. The brush
// tools' slots start plain and are put back afterwards.
class DrawnStrokes : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // The slots are copied before any of them is changed, so TearDown gets the values from
        // before the test.
        for (int slot : {int(DrawSlot), int(PencilSlot), int(BlobSlot)})
            saved.emplace_back(slot, hub->toolSettings().toolColorSlot(slot));
        for (auto& [slot, values] : saved) {
            // A reference into the service: the plain values have to reach the slot the tool
            // reads, not the saved copy.
            ToolColorSlot& live = hub->toolSettings().toolColorSlot(slot);
            live.brush = StrokeBrushSettings();
            live.precision = 40;
            live.pressure = true;
            live.behind = false;
            live.filled = false;
        }
    }
    void TearDown() override {
        for (const auto& [slot, values] : saved)
            hub->toolSettings().toolColorSlot(slot) = values;
        // A finished stroke can leave a build session open, and a Ctrl tap leaves a stroke to
        // replace. Either would change what the next stroke does.
        hub->canvasInput().endMultiStrokeBuildSession();
        hub->canvasInput().replaceTarget = StrokeReplaceTarget();
        ToolTest::TearDown();
    }

    // The capture as the canvas hands it over: pressed at the first sample,
    // released at the last, no snapping.
    static DrawnStroke captured(std::vector<QPointF> points, std::vector<double> pressures = {},
                                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        DrawnStroke stroke;
        // Without pressures each sample gets full pressure, so both lists have the same length.
        // The points must not be empty, as the first and last are read below.
        if (pressures.empty())
            pressures.assign(points.size(), 1.0);
        stroke.pressPoint = stroke.start = points.front();
        stroke.releasePoint = stroke.endPoint = points.back();
        // Moved only after the count and both ends have been read from it.
        stroke.points = std::move(points);
        stroke.pressures = std::move(pressures);
        stroke.modifiers = modifiers;
        return stroke;
    }

    // The figure's strokes, in scene space.
    std::vector<DrawingStroke> strokesOf(const Figure& figure) {
        // Collects from all segments, since a figure's strokes need not sit on the first one.
        std::vector<DrawingStroke> strokes;
        for (const Segment& segment : figure.segments)
            for (DrawingStroke& stroke :
                 drawingStrokesInWorld(figure, segment, &Utilities::instance()))
                strokes.push_back(std::move(stroke));
        return strokes;
    }

    std::vector<std::pair<int, ToolColorSlot>> saved;
};

TEST_F(DrawnStrokes, EachToolAndBrushShapesTheCapturedPolylineItsWay) {
    const std::vector<QPointF> samples = wavyArc();
    // Fitted means few curved pieces, EverySample one straight piece per interval, Straight many
    // straight pieces, and Filled closed areas in place of a line.
    enum Shape { Fitted, EverySample, Straight, Filled };
    struct Case {
        const char* name;
        int tool;
        int brush;
        double precision;
        Shape shape;
        bool keepsPreview; // the preview's stroke id and figure
    };
    const Case cases[] = {
        {"draw tool fits curves", ToolId::Draw, 0, 40, Fitted, false},
        {"draw tool fits at a low precision too", ToolId::Draw, 0, 5, Fitted, false},
        {"stamp brush keeps every sample", ToolId::Draw, 100, 40, EverySample, true},
        {"lively ink keeps every sample", ToolId::Draw, 52, 40, EverySample, true},
        {"pencil never fits", ToolId::Pencil, 0, 40, Straight, false},
        {"blob tool fills its silhouette", ToolId::Blob, 0, 40, Filled, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key().figures.clear();
        undo->clear();
        hub->tools().activeTool = c.tool;
        // Has to be the slot of the active tool, or the brush, width and colour set below would go
        // to a slot the stroke does not read.
        ToolColorSlot& slot =
            hub->toolSettings().toolColorSlot(c.tool == ToolId::Draw     ? DrawSlot
                                              : c.tool == ToolId::Pencil ? PencilSlot
                                                                         : BlobSlot);
        slot.brush = StrokeBrushSettings(c.brush);
        slot.precision = c.precision;
        slot.thickness = 6;
        slot.color = QColor(200, 30, 40);

        DrawnStroke stroke = captured(samples);
        stroke.strokeId = QStringLiteral("preview");
        // The canvas reserves the preview's figure id as a stamp stroke begins.
        stroke.figureId = Utilities::instance().nextFigureId();
        hub->canvasInput().finishDrawnStroke(stroke);

        ASSERT_EQ(key().figures.size(), 1u);
        EXPECT_EQ(undo->undoEntries().size(), 1u);
        const Figure& figure = key().figures.front();
        EXPECT_EQ(figure.id == stroke.figureId, c.keepsPreview);
        const std::vector<DrawingStroke> strokes = strokesOf(figure);
        ASSERT_FALSE(strokes.empty());
        // The blob tool may return several strokes, so each one is checked. The checks after this
        // are for a single open line and do not apply.
        if (c.shape == Filled) {
            for (const DrawingStroke& filled : strokes) {
                EXPECT_TRUE(filled.filled);
                EXPECT_TRUE(filled.closed);
            }
            continue;
        }
        ASSERT_EQ(strokes.size(), 1u);
        const DrawingStroke& drawn = strokes.front();
        EXPECT_EQ(drawn.strokeId == QLatin1String("preview"), c.keepsPreview);
        EXPECT_DOUBLE_EQ(drawn.thickness, 6.0);
        EXPECT_EQ(drawn.color, QColor(200, 30, 40));
        EXPECT_FALSE(drawn.closed);
        // Whatever the tool does in between, the stroke still starts on the first sample and ends
        // on the last.
        EXPECT_LT(QLineF(drawn.cubics.front().p0, samples.front()).length(), 1e-6);
        EXPECT_LT(QLineF(drawn.cubics.back().p3, samples.back()).length(), 1e-6);
        switch (c.shape) {
        case Fitted:
            // Fewer than 20 pieces for 50 intervals shows that samples were merged, and at least
            // one piece has to bend.
            EXPECT_LT(drawn.cubics.size(), 20u);
            EXPECT_FALSE(straightPieces(drawn.cubics));
            break;
        case EverySample:
            // 51 samples give 50 pieces, and piece i ends on sample i + 1. The size is asserted
            // first because the loop indexes by sample.
            ASSERT_EQ(drawn.cubics.size(), samples.size() - 1);
            for (std::size_t i = 0; i + 1 < samples.size(); ++i)
                EXPECT_LT(QLineF(drawn.cubics[i].p3, samples[i + 1]).length(), 1e-6) << i;
            EXPECT_TRUE(straightPieces(drawn.cubics));
            break;
        case Straight:
            // The pencil may drop samples, so there is no exact count, but what remains has to be
            // many straight pieces.
            EXPECT_GT(drawn.cubics.size(), 20u);
            EXPECT_TRUE(straightPieces(drawn.cubics));
            break;
        case Filled:
            break;
        }
    }
}

// The width follows the pen only where the tool takes its pressure; with
// pressure off a fitted stroke is as even as its preview was.
TEST_F(DrawnStrokes, PenPressureShapesTheWidthOnlyWhenTheToolTakesIt) {
    const std::vector<QPointF> samples = wavyArc();
    hub->tools().activeTool = ToolId::Draw;
    struct Case {
        const char* name;
        int brush;
        bool pressure;
    };
    for (const Case& c :
         {Case{"fitted, pressure on", 0, true}, Case{"fitted, pressure off", 0, false},
          Case{"stamp, pressure on", 100, true}, Case{"stamp, pressure off", 100, false}}) {
        SCOPED_TRACE(c.name);
        key().figures.clear();
        ToolColorSlot& slot = hub->toolSettings().toolColorSlot(DrawSlot);
        slot.brush = StrokeBrushSettings(c.brush);
        slot.pressure = c.pressure;
        // Every row gets the same ramp from 0.2 to 1, so a difference in width can come only from
        // the brush and the pressure setting.
        hub->canvasInput().finishDrawnStroke(captured(samples, rampPressures(samples.size())));
        ASSERT_EQ(key().figures.size(), 1u);
        // Has to be a copy: strokesOf returns a temporary, and a reference into it would dangle
        // after this statement.
        const std::vector<ThickCubic> cubics = strokesOf(key().figures.front()).front().cubics;
        ASSERT_FALSE(cubics.empty());
        if (c.pressure) {
            // The ramp's ends have to come through, and it may never fall between pieces. Equal
            // neighbours are allowed, since fitting decides where the pieces meet.
            EXPECT_NEAR(cubics.front().pressure0, 0.2, 1e-6);
            EXPECT_NEAR(cubics.back().pressure1, 1.0, 1e-6);
            for (std::size_t i = 1; i < cubics.size(); ++i)
                EXPECT_GE(cubics[i].pressure0, cubics[i - 1].pressure0) << i;
        } else {
            for (const ThickCubic& piece : cubics) {
                // With pressure off the width is full from end to end, although the capture
                // started at 0.2.
                EXPECT_DOUBLE_EQ(piece.pressure0, 1.0);
                EXPECT_DOUBLE_EQ(piece.pressure1, 1.0);
            }
        }
    }
}

// A stroke snapped shut ends on its start; a stamp stroke snapped onto
// another stroke ends on the point it snapped to.
TEST_F(DrawnStrokes, SnappedEndsTakeThePointTheCanvasSnappedTo) {
    hub->tools().activeTool = ToolId::Draw;
    std::vector<QPointF> loop;
    for (int i = 0; i <= 40; ++i) {
        // The loop stops at 350 degrees, near (49.2, -8.7), about 8.7 units from its start at (50,
        // 0). A closed result therefore has to have moved its end or added to it.
        const double a = 350.0 * i / 40 * M_PI / 180;
        loop.emplace_back(50 * std::cos(a), 50 * std::sin(a));
    }
    struct Case {
        const char* name;
        int brush;
        bool closed;
        bool endOnStroke;
        QPointF end;
    };
    // The last two rows get the same snapped end (60, -20). The stamp stroke goes there, while the
    // fitted one stays on its last sample.
    for (const Case& c : {Case{"fitted loop", 0, true, false, {50, 0}},
                          Case{"stamp loop", 100, true, false, {50, 0}},
                          Case{"stamp onto a stroke", 100, false, true, {60, -20}},
                          Case{"a fitted end keeps the chain's", 0, false, true, loop.back()}}) {
        SCOPED_TRACE(c.name);
        key().figures.clear();
        hub->toolSettings().toolColorSlot(DrawSlot).brush = StrokeBrushSettings(c.brush);
        DrawnStroke stroke = captured(loop);
        stroke.closed = c.closed;
        stroke.endOnStroke = c.endOnStroke;
        // Replaces the end that captured filled in, while releasePoint stays on the last sample.
        // Both closed rows have to end on the start.
        stroke.endPoint = c.endOnStroke ? QPointF(60, -20) : stroke.start;
        hub->canvasInput().finishDrawnStroke(stroke);
        ASSERT_EQ(key().figures.size(), 1u);
        const DrawingStroke drawn = strokesOf(key().figures.front()).front();
        EXPECT_EQ(drawn.closed, c.closed);
        EXPECT_LT(QLineF(drawn.cubics.back().p3, c.end).length(), 1e-6);
        EXPECT_LT(QLineF(drawn.cubics.front().p0, loop.front()).length(), 1e-6);
    }
}

// Captures shorter than 5 units are clicks: Ctrl picks the stroke to
// replace, Alt the figure to add strokes to; with Ctrl or Alt alone only the
// distance from the press counts, however far the pointer wandered. Figure 1
// has its limb from (0, 0) to (10, 0) and stroke "b" along y = 20.
TEST_F(DrawnStrokes, ShortCapturesAreClicksOfTheDrawAndBlobTools) {
    Figure figure = makeFigure(1, {{1, -1}});
    figure.segments[0].drawingStrokes = {fixtures::strokeThrough({{0, 20}, {60, 20}}, 4, "b")};
    // The lambda returns its Frame by value, so withLine is a snapshot of the built key. Each row
    // starts from it, and a stroke committed by one row does not reach the next.
    const Frame withLine = [&] {
        key().figures = {figure};
        hub->buildFigure(key(), 0, 1);
        return key();
    }();
    // Both points lie on stroke "b", 1 unit apart and 20 units from the limb.
    const std::vector<QPointF> tap = {{30, 20}, {31, 20}};
    // The path is about 171 units long but ends 1 unit from the press. With Ctrl it is a click,
    // while without a modifier its length makes it a stroke.
    const std::vector<QPointF> wander = {{30, 20}, {70, 50}, {0, 60}, {31, 20}};
    const std::vector<QPointF> onLimb = {{5, 0}, {6, 0}};
    struct Case {
        const char* name;
        int tool;
        std::vector<QPointF> points;
        Qt::KeyboardModifiers modifiers;
        // When false, the key has to keep its one figure and the undo list has to stay empty, even
        // if the click picks something.
        bool commits;
        bool picksStroke;
        bool picksFigure;
    };
    // Ctrl Shift picks nothing, and the pencil ignores both modifiers, so their short captures
    // leave no trace. The Ctrl drag ends about 61 units from its press, far beyond a click, and is
    // drawn like any other stroke.
    const Case cases[] = {
        {"a plain tap", ToolId::Draw, tap, Qt::NoModifier, false, false, false},
        {"a Ctrl tap", ToolId::Draw, tap, Qt::ControlModifier, false, true, false},
        {"an Alt tap", ToolId::Draw, onLimb, Qt::AltModifier, false, false, true},
        {"a plain tap on the limb", ToolId::Draw, onLimb, Qt::NoModifier, false, false, false},
        {"a Ctrl wander back to the press", ToolId::Draw, wander, Qt::ControlModifier, false, true,
         false},
        {"a plain wander", ToolId::Draw, wander, Qt::NoModifier, true, false, false},
        {"a Ctrl drag away",
         ToolId::Draw,
         {{100, 100}, {130, 120}, {160, 110}},
         Qt::ControlModifier,
         true,
         false,
         false},
        {"a Ctrl Shift tap", ToolId::Draw, tap, Qt::ControlModifier | Qt::ShiftModifier, false,
         false, false},
        {"a Ctrl tap of the blob tool", ToolId::Blob, tap, Qt::ControlModifier, false, true, false},
        {"a Ctrl tap of the pencil", ToolId::Pencil, tap, Qt::ControlModifier, false, false, false},
        {"an Alt tap of the pencil", ToolId::Pencil, onLimb, Qt::AltModifier, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key() = withLine;
        undo->clear();
        hub->canvasInput().endMultiStrokeBuildSession();
        // A target picked by an earlier row would otherwise still be set and pass for the pick of
        // this one.
        hub->canvasInput().replaceTarget = StrokeReplaceTarget();
        hub->selection().selectedFigureIds.clear();
        hub->tools().activeTool = c.tool;
        hub->canvasInput().finishDrawnStroke(captured(c.points, {}, c.modifiers));
        EXPECT_EQ(key().figures.size(), c.commits ? 2u : 1u);
        EXPECT_EQ(undo->undoEntries().size(), c.commits ? 1u : 0u);
        // An empty stroke id means that no stroke is picked, so rows without a pick compare with
        // an empty string.
        EXPECT_EQ(hub->canvasInput().replaceTarget.strokeId,
                  c.picksStroke ? QStringLiteral("b") : QString());
        // The selection is checked just for clicks. Rows that draw a stroke leave it open what is
        // selected afterwards.
        if (!c.commits) {
            EXPECT_EQ(hub->selection().selectedFigureIds,
                      c.picksFigure ? std::vector<int>{1} : std::vector<int>{});
        }
    }
}

} // namespace
