/*
 * Checks what a bucket click does to the figures of one key: where a new fill lands in the stack,
 * when a fill is recoloured in place, how gaps and inner rings count, and when nothing changes.
 * The click tests put figures in through setFigures, click with fill, then read key().figures and
 * the undo list. That list runs from bottom to top, so index 0 is the lowest figure and a new fill
 * shifts the ones above it. SetUp turns the bucket's options off, and a test sets the one it is
 * about.
 */
#include "../../geometry/FigureFixtures.h"
#include "../../tools/ToolTestSupport.h"

#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/MultiStrokeBuildSession.h"
#include "geometry/DrawingAnchors.h"
#include "model/Figure.h"
#include "model/FigureFx.h"

namespace {

using fixtures::squareStroke;
using fixtures::strokeThrough;

// The strokes go on the first segment, so makeFigure has to give the figure at least one. They are
// taken by value and moved in, which lets a caller keep and reuse its own stroke.
Figure drawingFigure(int id, std::vector<DrawingStroke> strokes) {
    Figure figure = makeFigure(id, {{1, -1}});
    figure.segments[0].drawingStrokes = std::move(strokes);
    return figure;
}

// The bucket on one key of a 1920 x 1080 scene, painting red.
class BucketFillTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        hub->tools().activeTool = ToolId::Bucket;
        ToolSettingsService& settings = hub->toolSettings();
        // With holes and hairlines off and a gap size of 0, a ring has to be closed to be filled
        // and an inner ring leaves no hole.
        settings.bucketHoles = false;
        settings.bucketHairlines = false;
        settings.bucketGapSize = 0;
        settings.toolColorSlot(BucketSlot).behind = false;
        settings.toolColorSlot(BucketSlot).fill = FillPaintData();
        settings.toolColorSlot(BucketSlot).fill.paint = GradientData::fromColor(Qt::red);
        // A linked bucket counts as a change even over a fill of the same colour, so the link has
        // to be empty for the plain colour cases.
        settings.toolFillLinks[BucketSlot] = SwatchLink();
    }
    // The figures are stored first and then built by id inside the key. The undo list is cleared
    // last, so a test counts nothing but the entries of its own clicks.
    void setFigures(std::vector<Figure> figures) {
        key().figures = std::move(figures);
        for (const Figure& figure : key().figures)
            hub->buildFigure(key(), 0, figure.id);
        undo->clear();
    }
    // True means the click landed on something fillable, not that anything changed: a click over a
    // fill that already has the bucket's paint returns true and leaves no undo entry.
    bool fill(QPointF at) { return hub->canvasInput().bucket().bucketFill(at); }
    // Needs a segment with a stroke in it. The reference points into the figure, so fetch it again
    // after a click or an undo.
    const DrawingStroke& fillStrokeOf(const Figure& figure) {
        return figure.segments.front().drawingStrokes.front();
    }
};

TEST_F(BucketFillTest, AClickInARingFillsItBelowTheRing) {
    // The ring's centre line runs from -50 to 50 on both axes. At thickness 4 its left side inks x
    // from -52 to -48.
    setFigures({drawingFigure(1, {squareStroke(-50, -50, 100, 4)})});
    ASSERT_TRUE(fill({0, 0}));
    ASSERT_EQ(key().figures.size(), 2u);
    EXPECT_EQ(key().figures[1].id, 1) << "the fill goes directly below the ring";
    const Figure& made = key().figures[0];
    const DrawingStroke& stroke = fillStrokeOf(made);
    EXPECT_TRUE(stroke.filled);
    EXPECT_TRUE(stroke.closed);
    // The fill has no outline of its own: its thickness is 0 even when the figure's thickness is
    // taken into account.
    EXPECT_DOUBLE_EQ(stroke.effectiveThickness(made.thickness), 0.0);
    EXPECT_EQ(stroke.fillGradient->firstColor(), QColor(Qt::red));
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{made.id});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    // It reaches under the ring's ink but not past it, in the scene: the fill
    // keeps its strokes in its own drawing space.
    const std::vector<DrawingStroke> inScene =
        drawingStrokesInWorld(made, made.segments.front(), hub->utilities);
    QRectF bounds;
    // QRectF leaves a rectangle of zero width and height out of a union, so each point gets a tiny
    // size to make it count.
    for (const ThickCubic& cubic : inScene.front().cubics)
        bounds |= QRectF(cubic.p0, QSizeF(1e-9, 1e-9));
    // The fill's left edge has to lie under the ink, between -52 and -48, with half a unit of
    // slack on either side. An edge at -47 would leave the ring's inner rim uncovered, and one at
    // -53 would show outside it.
    EXPECT_LT(bounds.left(), -47.5);
    EXPECT_GT(bounds.left(), -52.5);

    // Outside every ring nothing happens.
    EXPECT_FALSE(fill({300, 300}));
    EXPECT_EQ(key().figures.size(), 2u);
}

// Below the ring, past a figure of fills only; with draw-behind at the bottom.
TEST_F(BucketFillTest, DrawBehindPutsTheFillAtTheBottom) {
    // The patch lies far from the click at (0, 0), so it is never the thing filled and matters
    // only for the order of the figures.
    DrawingStroke patch = squareStroke(300, 0, 50, 0);
    patch.filled = true;
    for (const bool behind : {false, true}) {
        hub->toolSettings().toolColorSlot(BucketSlot).behind = behind;
        setFigures({drawingFigure(1, {patch}), drawingFigure(2, {squareStroke(-50, -50, 100, 4)})});
        ASSERT_TRUE(fill({0, 0}));
        ASSERT_EQ(key().figures.size(), 3u);
        // With behind off the order becomes 1, new, 2: right below the ring but above the patch.
        // With it on the order is new, 1, 2. Neither old id may stand at the index looked at.
        const int made = key().figures[behind ? 0 : 1].id;
        EXPECT_TRUE(made != 1 && made != 2) << behind;
    }
}

TEST_F(BucketFillTest, GapsUpToTheGapSizeAreBridged) {
    // A square ring whose ends stop 5 units apart.
    const DrawingStroke open =
        strokeThrough({{-50, -45}, {-50, 50}, {50, 50}, {50, -50}, {-45, -50}}, 1);
    // The ends (-50, -45) and (-45, -50) differ by 5 on each axis, about 7.1 in a straight line. A
    // gap size of 0 or 4 does not reach across, and 8 does.
    for (const auto& [gap, fills] :
         {std::pair{0.0, false}, std::pair{4.0, false}, std::pair{8.0, true}}) {
        hub->toolSettings().bucketGapSize = gap;
        // The figures are set afresh for each gap size, since a fill that succeeds adds a figure
        // to the key.
        setFigures({drawingFigure(1, {open})});
        EXPECT_EQ(fill({0, 0}), fills) << gap;
    }
}

TEST_F(BucketFillTest, RingsInsideBecomeHolesOnlyWithHolesOn) {
    for (const bool holes : {false, true}) {
        hub->toolSettings().bucketHoles = holes;
        setFigures({drawingFigure(1, {squareStroke(-80, -80, 160, 4)}),
                    drawingFigure(2, {squareStroke(-20, -20, 40, 4)})});
        // x = -60 lies in the band between the rings, whose left sides are at -80 and -20. The
        // fill goes below figure 1 and so takes index 0, where the next line looks for its holes.
        ASSERT_TRUE(fill({-60, 0}));
        EXPECT_EQ(fillStrokeOf(key().figures[0]).holes.size(), holes ? 1u : 0u);
    }
}

TEST_F(BucketFillTest, AClickOnAFillRecoloursItUnlessARingInsideIsClearlySmaller) {
    // With thickness 0 there is no ink around this fill, so a click inside can only find the
    // fill's own area.
    DrawingStroke big = squareStroke(-100, -100, 200, 0);
    big.filled = true;
    big.setFillGradient(GradientData::fromColor(Qt::blue));
    setFigures({drawingFigure(1, {big})});
    ASSERT_TRUE(fill({0, 0}));
    ASSERT_EQ(key().figures.size(), 1u) << "no new figure";
    EXPECT_EQ(fillStrokeOf(key().figures[0]).fillGradient->firstColor(), QColor(Qt::red));
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    // One undo step brings the blue back, so the recolour is a single entry.
    undo->undoIt();
    EXPECT_EQ(fillStrokeOf(key().figures[0]).fillGradient->firstColor(), QColor(Qt::blue));

    // A small ring drawn over the big fill gets a fill of its own above it.
    setFigures({drawingFigure(1, {big}), drawingFigure(2, {squareStroke(-20, -20, 40, 4)})});
    // The ring spans 40 units against the fill's 200. The order becomes 1, new, 2: the red fill
    // lies over the blue one and under the ring's ink, and the blue keeps its colour.
    ASSERT_TRUE(fill({0, 0}));
    ASSERT_EQ(key().figures.size(), 3u);
    EXPECT_EQ(key().figures[0].id, 1);
    EXPECT_EQ(fillStrokeOf(key().figures[0]).fillGradient->firstColor(), QColor(Qt::blue));
    EXPECT_EQ(fillStrokeOf(key().figures[1]).fillGradient->firstColor(), QColor(Qt::red));
}

FillPaintData solid(QColor colour) {
    FillPaintData paint;
    paint.paint = GradientData::fromColor(colour);
    return paint;
}

// Differs from solid in the texture alone, so a case that pairs the two shows whether the texture
// is compared as well as the colour.
FillPaintData textured(QColor colour) {
    FillPaintData paint = solid(colour);
    paint.texture.textureId = 3;
    return paint;
}

FillPaintData redToBlue() {
    FillPaintData paint;
    paint.paint = GradientData::fromColors(Qt::red, Qt::blue, 0);
    paint.paintMode = FillPaintData::Gradient;
    return paint;
}

// A click over a fill that already shows the bucket's paint changes nothing;
// any other click still recolours the fill or adds one. The click lands in
// the big fill itself (no ring: the fill's own area), in a small ring drawn
// inside it, or in a ring reaching past its edge; the same in a drawing built
// as one session, where the ring's lines and the fill share a segment.
TEST_F(BucketFillTest, AFillThatWouldChangeNoPixelChangesNothing) {
    // The big fill ends at x = 100. The ring of Inside spans -20 to 20, that of PastTheEdge 80 to
    // 120, so part of the latter lies over bare canvas and filling it shows even in the same
    // colour.
    enum Ring { NoRing, Inside, PastTheEdge };
    struct Case {
        const char* name;
        FillPaintData fill;
        FillPaintData bucket;
        Ring ring;
        // Stands for three results at once: one undo entry, the modified flag, and segments that
        // differ from before.
        bool changes;
        bool effect = false;
        bool linkedBucket = false;
    };
    // Alpha 128 covers about half. Laid over itself it covers about 75 percent, so a second fill
    // in a ring shows, while repainting the same fill with it does not.
    const QColor halfRed(255, 0, 0, 128);
    const Case cases[] = {
        {"same colour", solid(Qt::red), solid(Qt::red), NoRing, false},
        {"same colour, ring inside", solid(Qt::red), solid(Qt::red), Inside, false},
        {"same colour, ring past the edge", solid(Qt::red), solid(Qt::red), PastTheEdge, true},
        {"other colour", solid(Qt::blue), solid(Qt::red), NoRing, true},
        {"other colour, ring inside", solid(Qt::blue), solid(Qt::red), Inside, true},
        {"texture over colour", solid(Qt::red), textured(Qt::red), NoRing, true},
        {"colour over texture", textured(Qt::red), solid(Qt::red), NoRing, true},
        {"same texture", textured(Qt::red), textured(Qt::red), NoRing, false},
        // A texture or gradient is laid out over each fill of its own.
        {"same texture, ring inside", textured(Qt::red), textured(Qt::red), Inside, true},
        {"same gradient", redToBlue(), redToBlue(), NoRing, false},
        {"same gradient, ring inside", redToBlue(), redToBlue(), Inside, true},
        {"translucent", solid(halfRed), solid(halfRed), NoRing, false},
        {"translucent, ring inside", solid(halfRed), solid(halfRed), Inside, true},
        {"under an effect, ring inside", solid(Qt::red), solid(Qt::red), Inside, true, true},
        {"bucket following a swatch", solid(Qt::red), solid(Qt::red), NoRing, true, false, true},
    };
    ToolSettingsService& settings = hub->toolSettings();
    for (const bool session : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (session ? " in a session" : ""));
            // Both the paint and the link are set for every row, or a linked row would carry over
            // into the next pass.
            settings.toolColorSlot(BucketSlot).fill = c.bucket;
            settings.toolFillLinks[BucketSlot] = SwatchLink();
            if (c.linkedBucket)
                settings.toolFillLinks[BucketSlot].link(QStringLiteral("swatch-red"));
            DrawingStroke big = squareStroke(-100, -100, 200, 0);
            big.filled = true;
            big.setFillGradient(c.fill.paint);
            big.setFillTexture(c.fill.texture);
            big.setFillPaintMode(c.fill.paintMode);
            std::vector<DrawingStroke> strokes{big};
            // In a session both strokes go into one figure's segment. Otherwise the ring becomes
            // figure 2, above the fill.
            if (c.ring != NoRing)
                strokes.push_back(c.ring == Inside ? squareStroke(-20, -20, 40, 4)
                                                   : squareStroke(80, -20, 40, 4));
            std::vector<Figure> figures;
            if (session) {
                figures.push_back(drawingFigure(1, strokes));
                // The bucket gives the session's drawing its smoothing, a
                // change of its own unless the drawing has it already.
                figures.back().drawingStrokeSmoothing =
                    settings.toolColorSlot(BucketSlot).strokeSmoothing;
            } else {
                figures.push_back(drawingFigure(1, {big}));
                if (c.ring != NoRing)
                    figures.push_back(drawingFigure(2, {strokes.back()}));
            }
            // The effect goes on the figure that holds the big fill. Equal paint is then no proof
            // of equal pixels, and the click has to add its fill.
            if (c.effect)
                figures.front().fxStack.push_back(FigureFx());
            setFigures(std::move(figures));
            MultiStrokeBuildSession& build = hub->canvasInput().multiStrokeSession;
            build = session ? MultiStrokeBuildSession{1, 1, true} : MultiStrokeBuildSession();
            // Copied after setFigures, so that whatever building does to the segments is not taken
            // for the click's work.
            const std::vector<Figure> before = key().figures;
            hub->modified = false;

            // (90, 0) is inside both the big fill and the ring that crosses its edge.
            EXPECT_TRUE(fill(c.ring == PastTheEdge ? QPointF(90, 0) : QPointF(0, 0)));
            EXPECT_EQ(undo->undoEntries().size(), c.changes ? 1u : 0u);
            EXPECT_EQ(hub->modified, c.changes);
            // The counts are compared first, so the loop never indexes past the shorter list, and
            // it stops at the first difference.
            bool same = key().figures.size() == before.size();
            for (std::size_t i = 0; same && i < before.size(); ++i)
                same = key().figures[i].segments == before[i].segments;
            EXPECT_EQ(same, !c.changes);
            // Ends the session before the next row replaces the figures it refers to.
            build = MultiStrokeBuildSession();
        }
    }
}

TEST_F(BucketFillTest, PointInPolygonIsEvenOdd) {
    const std::vector<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(pointInPolygon(square, {5, 5}));
    EXPECT_FALSE(pointInPolygon(square, {15, 5}));
    // Two corners enclose no area, so even a point on the line between them counts as outside.
    EXPECT_FALSE(pointInPolygon({{0, 0}, {10, 0}}, {5, 0}));
}

} // namespace
