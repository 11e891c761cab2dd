// Kept figure and layer effect results on a painted canvas: after each kind
// of edit the canvas shows exactly what it shows with no results kept.
#include "CanvasTestSupport.h"

#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/FigureFixtures.h"
#include "model/Layer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using fixtures::strokeThrough;

// Does not depend on the frame, so a kept blur stays valid when only the playhead moves.
FigureFx blur(double radius) {
    FigureFx fx;
    fx.kind = FigureFx::Blur;
    fx.blurRadius = radius;
    return fx;
}

FigureFx glow() {
    FigureFx fx;
    fx.kind = FigureFx::Glow;
    fx.glowBlurRadius = 20;
    fx.glowColor = QColor(250, 210, 40);
    // Derived from the colour just set, so that the two agree.
    fx.glowGradient = GradientData::fromColor(fx.glowColor);
    return fx;
}

// Changes from frame to frame even when the figure does not, so its kept result must not survive a
// frame step.
FigureFx wave() {
    FigureFx fx;
    fx.kind = FigureFx::Wave;
    fx.waveHeight = 12;
    fx.waveWidth = 60;
    fx.waveSpeed = 1.0;
    return fx;
}

// Takes the figure by value, so one base disc can be given a different stack in each case.
Figure withEffects(Figure figure, std::vector<FigureFx> stack) {
    figure.fxStack = std::move(stack);
    return figure;
}

// A figure whose one segment carries a drawn zigzag.
Figure drawnFigure(int id, QPointF origin) {
    Figure figure = discFigure(id, origin, 60, QColor(30, 120, 200));
    std::vector<QPointF> points;
    // Nine points from x = -80 to 80 in steps of 20, with y alternating between -30 and 30. The
    // origin is not added to them.
    for (int i = 0; i <= 8; ++i)
        points.push_back(QPointF(-80 + 20 * i, (i % 2) ? 30 : -30));
    figure.segments.front().drawingStrokes = {strokeThrough(points, 12, "zigzag")};
    return figure;
}

// Returns the live figure and not a copy, so an edit through it changes the scene without any
// service or notice being involved.
Figure& firstFigure(Director& hub, int frame = 0) {
    return hub.layers.front().frames[frame].figures.front();
}

// One scene and one change to it. The edit runs after the results are kept and before the next
// paint.
struct EditCase {
    const char* name;
    std::vector<Figure> figures;
    std::function<void(Director&, Viewer&)> edit;
};

// Compares canvas pictures painted from kept effect results with pictures painted after those
// results were dropped. The hit and pass counters tell whether an effect was reused or ran again.
class FigureFxResults : public QuietCanvasTest {
protected:
    void SetUp() override {
        showQuietCanvas(QSize(480, 300));
        hub->display().highQuality = true;
        hub->display().showSceneFx = true;
        viewer.frameView.fxPreviewShown = true;
    }
    // Undoes what the camera case switches on, so that later tests see the plain view.
    void TearDown() override {
        viewer.frameView.previewFrameShown = false;
        hub->propKeyframes.cameraKeys.clear();
    }

    // Two keys holding the same figures, so that frame 1 shows key 0's.
    void show(const std::vector<Figure>& figures) {
        setUpLayers(*hub, {{{0, figures}, {2, figures}}});
    }
    // Paints twice, which is why the hit counts expected after it are doubled.
    QImage paint() { return paintSettled(viewer, 2); }
    QImage paintFresh() {
        // The context is made current first, so that clearing can release GL objects the results
        // may hold.
        viewer.makeCurrent();
        viewer.renderer.figureFx.figureFxResults.clear();
        // The other layers' composite is kept apart from the results.
        viewer.invalidateOnionSkins();
        return paint();
    }
};

TEST_F(FigureFxResults, AnUnchangedFrameIsCompositedFromItsKeptResultsAsDrawn) {
    ASSERT_TRUE(ready);
    show({withEffects(discFigure(1, QPointF(-200, 0), 80, QColor(200, 40, 40)), {blur(8)}),
          withEffects(discFigure(2, QPointF(200, 0), 80, QColor(40, 160, 60)), {glow()})});
    const QImage fresh = paintFresh();
    // Read after the fresh paint, so the passes that built the results are not counted. The
    // counters keep adding up, hence the differences below.
    const int hits = viewer.renderer.figureFx.figureFxResults.hits;
    const int passes = viewer.renderer.figureFx.fxChainCounters.effectPasses;
    const QImage kept = paint();
    EXPECT_EQ(viewer.renderer.figureFx.figureFxResults.hits - hits, 4)
        << "both figures, both paints";
    EXPECT_EQ(viewer.renderer.figureFx.fxChainCounters.effectPasses, passes)
        << "no effect ran again";
    EXPECT_TRUE(kept == fresh);
}

TEST_F(FigureFxResults, AfterEachKindOfEditTheKeptPictureEqualsAFreshOne) {
    ASSERT_TRUE(ready);
    const Figure disc = discFigure(1, QPointF(-100, 0), 80, QColor(200, 40, 40));
    const Figure other = discFigure(2, QPointF(160, 40), 60, QColor(40, 160, 60));
    const std::vector<EditCase> cases = {
        {"a stroke drawn on the figure's frame",
         {withEffects(drawnFigure(1, QPointF(-100, 0)), {glow()})},
         [](Director& d, Viewer&) {
             // This edit announces itself, while the parameter and opacity cases change the model
             // silently. There the paint must find the difference on its own.
             Segment& segment = firstFigure(d).segments.front();
             segment.drawingStrokes.push_back(
                 strokeThrough({QPointF(-80, 50), QPointF(80, 50)}, 16, "bar"));
             tellSceneFramesChanged();
         }},
        {"an effect parameter",
         {withEffects(disc, {blur(6)}), withEffects(other, {glow()})},
         [](Director& d, Viewer&) { firstFigure(d).fxStack.front().blurRadius = 16; }},
        {"the figure's opacity",
         {withEffects(disc, {glow()}), withEffects(other, {blur(6)})},
         [](Director& d, Viewer&) { firstFigure(d).setColor(QColor(200, 40, 40, 120)); }},
        {"the layer's opacity",
         {withEffects(disc, {glow()}), withEffects(other, {blur(6)})},
         [](Director& d, Viewer&) { d.layers.front().fxKeys[0].stackOpacity = 0.5; }},
        {"a camera move",
         {withEffects(disc, {blur(6)}), withEffects(other, {glow()})},
         [](Director& d, Viewer& v) {
             // The preview frame goes on together with the camera key. The loop switches both off
             // again before the next case.
             v.frameView.previewFrameShown = true;
             d.propKeyframes.cameraKeyAt(0).offsetX = 120;
             d.propKeyframes.cameraKeyAt(0).scale = 1.5;
         }},
        {"a view pan",
         {withEffects(disc, {glow()})},
         [](Director&, Viewer& v) { v.panBy(QPointF(37, -21)); }},
        {"a frame step with a time-varying effect",
         {withEffects(disc, {wave()}), withEffects(other, {blur(6)})},
         [](Director& d, Viewer&) { d.playback().playhead = 1; }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        viewer.frameView.previewFrameShown = false;
        hub->propKeyframes.cameraKeys.clear();
        show(c.figures);
        const QImage before = paintFresh();
        paint(); // the results are kept now
        c.edit(*hub, viewer);
        // Must come before paintFresh(), which drops the very results this picture is meant to
        // use.
        const QImage kept = paint();
        const QImage fresh = paintFresh();
        // Guards the next check: an edit that changed nothing visible would make the kept and
        // fresh pictures equal even if stale results were used.
        EXPECT_TRUE(fresh != before) << "the edit shows";
        EXPECT_TRUE(kept == fresh) << "the kept picture is stale";
    }
}

// Steps between two keys where one disc moves and the other stays. Exactly one effect pass and one
// hit per step show that the moved disc is rendered once and the still one is reused.
TEST_F(FigureFxResults, AStepRendersOnlyTheFigureThatMovedStraightIntoItsKeptResult) {
    ASSERT_TRUE(ready);
    const Figure still =
        withEffects(discFigure(2, QPointF(200, 0), 80, QColor(40, 160, 60)), {glow()});
    const auto moving = [](double y) {
        return withEffects(discFigure(1, QPointF(-200, y), 80, QColor(200, 40, 40)), {blur(8)});
    };
    setUpLayers(*hub, {{{0, {moving(0), still}}, {2, {moving(60), still}}}});
    const QImage first = paintFresh();
    paint();
    // One result for each figure; the loop expects this number to hold.
    ASSERT_EQ(viewer.renderer.figureFx.figureFxResults.size(), 2);
    for (const int frame : {2, 0, 2}) {
        SCOPED_TRACE(frame);
        hub->playback().playhead = frame;
        const int passes = viewer.renderer.figureFx.fxChainCounters.effectPasses;
        const int hits = viewer.renderer.figureFx.figureFxResults.hits;
        // A single paint and not paint(), because a second one would add its own hits to the
        // counts below.
        paintCanvas(viewer);
        EXPECT_EQ(viewer.renderer.figureFx.fxChainCounters.effectPasses - passes, 1)
            << "the moving disc's blur";
        EXPECT_EQ(viewer.renderer.figureFx.figureFxResults.hits - hits, 1)
            << "the still disc's glow";
        // Still two: the moved disc's new result takes the place of its old one instead of being
        // added beside it.
        EXPECT_EQ(viewer.renderer.figureFx.figureFxResults.size(), 2);
        const QImage stepped = readCanvas(viewer);
        paintCanvas(viewer);
        // The base is the count from before the step, so a total of 1 means the second paint added
        // no pass.
        EXPECT_EQ(viewer.renderer.figureFx.fxChainCounters.effectPasses - passes, 1)
            << "a repaint runs none";
        EXPECT_TRUE(readCanvas(viewer) == stepped);
        // Also sets up the next round, which starts with results kept for this frame.
        const QImage fresh = paintFresh();
        EXPECT_TRUE(stepped == fresh);
        // Checks both directions: frame 0 must look like the first picture, and frame 2, with the
        // disc 60 lower, must not.
        EXPECT_EQ(frame == 0, fresh == first);
    }
}

// One layer blurred as a whole (its stack is the layer's, its figures carry
// none of their own unless the case gives them).
class LayerFxResults : public FigureFxResults {
protected:
    void showLayer(const std::vector<Figure>& figures, std::vector<FigureFx> stack) {
        show(figures);
        // Set after show(), which sets up the layers anew.
        hub->layers.front().fxKeys[0].stack = std::move(stack);
    }
    // The layer above the current one, whose disc moves by frame 1.
    void showLayerAbove(const std::vector<Figure>& figures, std::vector<FigureFx> stack) {
        // The lower disc sits at y = -100 in one key and 60 in the other. With a still effect
        // above, it is what makes frames 0 and 1 differ.
        setUpLayers(*hub, {{{0, {discFigure(9, QPointF(-200, -100), 30, QColor(90, 90, 90))}},
                            {2, {discFigure(9, QPointF(-200, 60), 30, QColor(90, 90, 90))}}},
                           {{0, figures}, {2, figures}}});
        hub->layers.back().fxKeys[0].stack = std::move(stack);
        // Makes the lower layer current, so that the blurred one is painted as part of the other
        // layers' composite.
        hub->currentLayer = 0;
    }
};

TEST_F(LayerFxResults, AnUnchangedFrameIsCompositedFromTheLayersKeptResultAsDrawn) {
    ASSERT_TRUE(ready);
    showLayer({discFigure(1, QPointF(-120, 0), 70, QColor(200, 40, 40)),
               withEffects(discFigure(2, QPointF(140, 20), 60, QColor(40, 160, 60)), {glow()})},
              {blur(10)});
    const QImage fresh = paintFresh();
    const int hits = viewer.renderer.figureFx.figureFxResults.hits;
    const int passes = viewer.renderer.figureFx.fxChainCounters.effectPasses;
    const QImage kept = paint();
    // One hit per paint, not two: the layer's result already contains the second disc's glow, so
    // that figure's own result is not asked for.
    EXPECT_EQ(viewer.renderer.figureFx.figureFxResults.hits - hits, 2) << "the layer, both paints";
    EXPECT_EQ(viewer.renderer.figureFx.fxChainCounters.effectPasses, passes)
        << "no effect ran again";
    EXPECT_TRUE(kept == fresh);
}

TEST_F(LayerFxResults, AfterEachKindOfEditTheKeptPictureEqualsAFreshOne) {
    ASSERT_TRUE(ready);
    const Figure disc = discFigure(1, QPointF(-100, 0), 80, QColor(200, 40, 40));
    const Figure other =
        withEffects(discFigure(2, QPointF(160, 40), 60, QColor(40, 160, 60)), {glow()});
    // The two flags come last and default to false, so the ordinary cases leave them out. Their
    // order matters, as the cases fill the fields by position.
    struct LayerCase {
        const char* name;
        std::vector<Figure> figures;
        std::vector<FigureFx> stack;
        std::function<void(Director&, Viewer&)> edit;
        bool above = false;
        // The edit leaves the layer as it was: its kept result shows.
        bool unchanged = false;
    };
    const std::vector<LayerCase> cases = {
        {"a stroke drawn on the layer's frame",
         {drawnFigure(1, QPointF(-100, 0)), other},
         {blur(8)},
         [](Director& d, Viewer&) {
             Segment& segment = firstFigure(d).segments.front();
             segment.drawingStrokes.push_back(
                 strokeThrough({QPointF(-80, 50), QPointF(80, 50)}, 16, "bar"));
             tellSceneFramesChanged();
         }},
        {"a layer effect parameter",
         {disc, other},
         {blur(6)},
         [](Director& d, Viewer&) { d.layers.front().fxKeys[0].stack.front().blurRadius = 18; }},
        {"the layer's opacity",
         {disc, other},
         {blur(6)},
         [](Director& d, Viewer&) { d.layers.front().fxKeys[0].stackOpacity = 0.5; }},
        {"a view pan",
         {disc, other},
         {blur(6)},
         [](Director&, Viewer& v) { v.panBy(QPointF(37, -21)); }},
        {"a frame step with a time-varying layer effect",
         {disc, other},
         {wave()},
         [](Director& d, Viewer&) { d.playback().playhead = 1; }},
        {"a frame step under an unchanged layer above the current one",
         {disc, other},
         {blur(6)},
         [](Director& d, Viewer&) { d.playback().playhead = 1; },
         true,
         true},
        {"a layer effect parameter above the current one",
         {disc, other},
         {blur(6)},
         [](Director& d, Viewer&) { d.layers.back().fxKeys[0].stack.front().blurRadius = 18; },
         true},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both helpers set up the layers again, so effects and opacity changed by the previous
        // case are gone.
        if (c.above)
            showLayerAbove(c.figures, c.stack);
        else
            showLayer(c.figures, c.stack);
        const QImage before = paintFresh();
        const int hits = viewer.renderer.figureFx.figureFxResults.hits;
        const int passes = viewer.renderer.figureFx.fxChainCounters.effectPasses;
        paint();
        // The other layers' composite is drawn again only when they change. A
        // paint the event loop adds on a loaded machine uses the kept result too.
        if (!c.above) {
            // At least two rather than exactly two, so an extra paint does not fail the case. It
            // is asserted because the comparison further down means little if nothing was kept.
            ASSERT_GE(viewer.renderer.figureFx.figureFxResults.hits - hits, 2)
                << "the layer's result is kept";
            ASSERT_EQ(viewer.renderer.figureFx.fxChainCounters.effectPasses, passes)
                << "no effect ran again";
        }
        c.edit(*hub, viewer);
        // Read again after the edit, so that hits from the earlier paints cannot satisfy the check
        // for the unchanged layer.
        const int hitsBefore = viewer.renderer.figureFx.figureFxResults.hits;
        const QImage kept = paint();
        if (c.unchanged) {
            // The frame step redraws the composite of the other layers, and the blurred layer in
            // it must come from its kept result.
            EXPECT_GT(viewer.renderer.figureFx.figureFxResults.hits, hitsBefore)
                << "the layer above is kept";
        }
        const QImage fresh = paintFresh();
        // For the unchanged layer above, this difference comes from the current layer's moving
        // disc.
        EXPECT_TRUE(fresh != before) << "the edit shows";
        EXPECT_TRUE(kept == fresh) << "the kept picture is stale";
    }
}

} // namespace
