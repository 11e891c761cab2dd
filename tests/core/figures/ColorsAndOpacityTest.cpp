/*
 * Checks which target a colour, fill or opacity edit picks, and that a drag or a multi-key edit
 * can be undone in one step. The target depends on the selection: segment pairs come first, then
 * the selected segment, then the selected figures, and for the line colour the background when
 * nothing is selected. The fixture puts the same coloured figure on two keys, so tests can edit
 * once and look at both.
 */
#include "../HubTestSupport.h"

#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/PlaybackService.h"

namespace {

// Keys at 0 and 4 with figure 1 (segments 1 and 2; 2 is a filled circle
// whose fill is the figure colour, 3 a filled circle with its own fill) and
// figure 2; figure 1 is selected on both keys.
class ColorsAndOpacityTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const int key : {0, 4}) {
            Figure figure = makeFigure(1, {{1, -1}, {2, 1}, {3, 1}});
            figure.setColor(QColor(0, 0, 255));
            // These are indexes, not ids: 1 and 2 are the segments with ids 2 and 3.
            for (const int index : {1, 2}) {
                Segment& circle = figure.segments[std::size_t(index)];
                circle.type = Segment::Ellipse;
                circle.filled = true;
            }
            // The same blue as the figure's own colour, so this circle counts as following the
            // line. The green one below does not match and stays independent.
            figure.segments[1].setFillColor(QColor(0, 0, 255));
            figure.segments[2].setFillColor(QColor(0, 200, 0));
            layer.frames[key] = makeFrame({figure, makeFigure(2, {{1, -1}})});
        }
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        hub->selection().selectedFrames = {0, 4};
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = -1;
        hub->selection().selectedSegmentPairs.clear();
        undo->clear();
    }

    Figure& figureAt(int key, int id = 1) {
        return *hub->layers.front().frames.at(key).findFigure(id);
    }
    Segment& segmentAt(int key, int segmentId, int figureId = 1) {
        Figure& figure = figureAt(key, figureId);
        return figure.segments[std::size_t(figure.segmentIndex(segmentId))];
    }
    StyleService& styles() { return hub->styles(); }
};

TEST_F(ColorsAndOpacityTest, SetColorReachesSegmentsFiguresOrTheBackground) {
    // The half-transparent alpha tells the line colour, which keeps 128, from the fill that
    // follows it, which becomes opaque.
    const QColor red(255, 0, 0, 128);
    // The multi-selection wins, then the selected segment.
    hub->selection().selectedSegmentPairs = {{2, 1}};
    // Figure 1 is still in selectedFigureIds but stays blue, because the pair names segment 1 of
    // figure 2.
    styles().setColor(red);
    EXPECT_EQ(segmentAt(4, 1, 2).color, red);
    EXPECT_EQ(figureAt(0).color, QColor(0, 0, 255));
    hub->selection().selectedSegmentPairs.clear();
    hub->selection().selectedSegment = 2;
    styles().setColor(red);
    EXPECT_EQ(segmentAt(0, 2).color, red);
    EXPECT_EQ(figureAt(4).color, QColor(0, 0, 255));
    // One step per call, though the selection spans two keys.
    EXPECT_EQ(undo->undoEntries().size(), 2u);

    // A figure: the circle that followed the line colour keeps following it
    // (opaque), the one with its own fill keeps that.
    hub->selection().selectedSegment = -1;
    styles().setColor(red);
    for (const int key : {0, 4}) {
        EXPECT_EQ(figureAt(key).effectiveColor(), red);
        EXPECT_EQ(segmentAt(key, 2).effectiveFillColor(), QColor(255, 0, 0));
        EXPECT_EQ(segmentAt(key, 3).effectiveFillColor(), QColor(0, 200, 0));
    }
    EXPECT_EQ(undo->undoEntries().size(), 3u);
    // The same step holds the line colour and the fill that went along with it, so a single undo
    // returns both to blue.
    undo->undoIt();
    EXPECT_EQ(figureAt(4).color, QColor(0, 0, 255));
    EXPECT_EQ(segmentAt(4, 2).effectiveFillColor(), QColor(0, 0, 255));
}

TEST_F(ColorsAndOpacityTest, SetColorWithoutSelectionWritesEachBackgroundKeyOnce) {
    // With no figure or segment selected the colour goes to the background, giving a background
    // key at both selected frames, 0 and 4.
    hub->selection().selectedFigureIds.clear();
    styles().setColor(QColor(10, 20, 30));
    ASSERT_TRUE(hub->propKeyframes.backgroundKeys.contains(0));
    ASSERT_TRUE(hub->propKeyframes.backgroundKeys.contains(4));
    EXPECT_EQ(hub->propKeyframes.backgroundKeys.at(4).paint.firstColor(), QColor(10, 20, 30));
    undo->undoIt();
    EXPECT_FALSE(hub->propKeyframes.backgroundKeys.contains(4));

    // On an in-between every selected key names the playhead: one key,
    // recorded once, and undo removes it again.
    hub->playback().playhead = 2;
    hub->playback().onTweenFrame = true;
    styles().setColor(QColor(90, 0, 0));
    ASSERT_TRUE(hub->propKeyframes.backgroundKeys.contains(2));
    EXPECT_EQ(undo->undoEntries().back().propSnapshotsBefore.size(), 1u);
    undo->undoIt();
    EXPECT_FALSE(hub->propKeyframes.backgroundKeys.contains(2));
    hub->playback().onTweenFrame = false;
}

TEST_F(ColorsAndOpacityTest, FillPaintDragEndsOnItsLastValueAsOneStep) {
    // Read before the drag, so the undo check compares with the real starting fill.
    const QColor before = figureAt(0).effectiveFillColor();
    FillPaintData paint;
    // Three drag values, then 99 on release. The release value differs from all of them, so
    // finding 99 shows that the release itself writes.
    for (const int green : {10, 20, 30}) {
        paint.paint = GradientData::fromColor(QColor(0, green, 0));
        styles().setFigureFillPaint(paint, true);
    }
    paint.paint = GradientData::fromColor(QColor(0, 99, 0));
    styles().setFigureFillPaint(paint, false);
    EXPECT_EQ(figureAt(0).effectiveFillColor(), QColor(0, 99, 0));
    EXPECT_EQ(figureAt(4).effectiveFillColor(), QColor(0, 99, 0));
    // The release has to close the step the drag opened.
    EXPECT_FALSE(undo->isPending());
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(figureAt(4).effectiveFillColor(), before);

    // A gradient fill drops a texture; the mode follows the stop count.
    figureAt(0).fillTexture.edit().textureId = 3;
    figureAt(0).fillPaintMode = 2;
    styles().setFigureFillGradient(GradientData::fromColors(Qt::red, Qt::blue, 0));
    EXPECT_EQ(figureAt(0).fillTexture->textureId, 0);
    EXPECT_EQ(figureAt(0).fillPaintMode, int(FillPaintData::Gradient));
    // One colour gives the mode FirstColor, where the two-colour gradient above gave Gradient.
    styles().setFigureFillGradient(GradientData::fromColor(Qt::red));
    EXPECT_EQ(figureAt(0).fillPaintMode, int(FillPaintData::FirstColor));
}

TEST_F(ColorsAndOpacityTest, FillCommandsAndSegmentColourFlag) {
    styles().toggleFillCommand();
    EXPECT_TRUE(figureAt(0).filled);
    EXPECT_TRUE(figureAt(4).filled);
    styles().toggleFillCommand();
    EXPECT_FALSE(figureAt(4).filled);

    // Without a selected segment the flag has nothing to reach.
    styles().toggleUseSegmentColor(true);
    // Still the two steps of the fill toggles: the flag call recorded nothing.
    EXPECT_EQ(undo->undoEntries().size(), 2u);
    hub->selection().selectedSegment = 1;
    styles().toggleUseSegmentColor(true);
    EXPECT_TRUE(segmentAt(4, 1).useSegmentColor);

    // An invalid fill colour leaves figures alone.
    hub->selection().selectedSegment = -1;
    // A default-constructed QColor is invalid, and the fill must not take it over.
    styles().setFillColor(QColor());
    EXPECT_TRUE(figureAt(0).effectiveFillColor().isValid());
}

TEST_F(ColorsAndOpacityTest, AlphaStepsStopAtTheBounds) {
    // Each call takes 10 off the alpha: 255 - 25 * 10 = 5. The next would give -5 and stops at 0,
    // and one more stays at 0.
    for (int i = 0; i < 25; ++i)
        styles().lowerAlpha();
    EXPECT_EQ(figureAt(0).effectiveColor().alpha(), 5);
    styles().lowerAlpha();
    EXPECT_EQ(figureAt(4).effectiveColor().alpha(), 0);
    styles().lowerAlpha();
    EXPECT_EQ(figureAt(4).effectiveColor().alpha(), 0);
    EXPECT_EQ(figureAt(4).effectiveColor().blue(), 255) << "only the alpha changes";

    // Every fill stop takes the first stop's alpha, stepped.
    for (const int key : {0, 4})
        figureAt(key).setFillGradient(
            GradientData::fromColors(QColor(0, 0, 0, 255), QColor(255, 255, 255, 100), 0));
    // The stops start with alphas 255 and 100. Both end at 255 - 10 = 245, so the second stop
    // loses its own alpha.
    styles().lowerFillAlpha();
    for (const GradientStop& stop : figureAt(4).effectiveFillGradient().stops)
        EXPECT_EQ(stop.color.alpha(), 245);
    EXPECT_EQ(figureAt(4).effectiveFillGradient().stops.size(), 2u);
    // Even a gradient built without stops yields a first colour that carries the alpha.
    EXPECT_EQ(StyleService::gradientWithAlpha(GradientData(), 7).firstColor().alpha(), 7);
}

TEST_F(ColorsAndOpacityTest, OpacityDragIsOneStepAndReachesClipSegments) {
    // Sends 250 down to 110, fifteen values in all, and none of them is the 60 written on release.
    for (int value = 250; value > 100; value -= 10)
        styles().changeOpacity(value, true);
    styles().changeOpacity(60, false);
    EXPECT_EQ(figureAt(0).effectiveColor().alpha(), 60) << "the release writes its value";
    EXPECT_EQ(figureAt(4).effectiveColor().alpha(), 60);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(figureAt(4).effectiveColor().alpha(), 255);

    // A selected segment that shows a clip takes the alpha itself.
    segmentAt(0, 2).segGroupId = 7;
    hub->selection().selectedFrames = {0};
    hub->selection().selectedSegment = 2;
    styles().changeOpacity(0, false);
    EXPECT_EQ(segmentAt(0, 2).effectiveColor().alpha(), 0);
    // The figure keeps the 255 the undo brought back, since the alpha went into the segment's own
    // colour.
    EXPECT_EQ(figureAt(0).effectiveColor().alpha(), 255);
}

} // namespace
