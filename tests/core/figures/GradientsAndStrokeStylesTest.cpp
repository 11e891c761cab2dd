/*
 * Checks how StyleService edits gradients and drawn strokes across several selected keys, and how
 * those edits are grouped for undo. The selection chooses the target: a text figure, a polyfill,
 * the active stroke, or the background when no figure is selected. Whole-scene snapshots from
 * describeScene are compared before an edit, after undo and after redo, so a side effect that
 * shows in the snapshot fails the test too. For setters with a drag flag, true keeps the undo step
 * pending and false completes it.
 */
#include "../HubTestSupport.h"

#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/PlaybackService.h"
#include "io/XmlWriter.h"
#include "project/FigureXml.h"

namespace {

// Gives the stroke a thickness but no colour, so hasColor stays false until a test sets one.
DrawingStroke strokeWithId(const QString& id) {
    DrawingStroke stroke;
    stroke.strokeId = id;
    stroke.setThickness(2.0);
    return stroke;
}

// Keys at 0, 4 and 8. Figure 1 is a text figure (solid red letters),
// figure 2 has a polyfill (id 5) and a drawn segment 1 holding the strokes
// "a" and "b", in a different order in each key.
class GradientsAndStrokeStylesTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const int key : {0, 4, 8}) {
            Figure text;
            text.id = 1;
            text.setText(QStringLiteral("Hi"));
            text.setColor(Qt::red);
            Figure drawn = makeFigure(2, {{1, -1}});
            Polyfill polyfill;
            polyfill.id = 5;
            drawn.polyfills.push_back(polyfill);
            auto& strokes = drawn.segments.front().drawingStrokes;
            strokes = {strokeWithId("a"), strokeWithId("b")};
            // Makes index and id disagree: index 1 is "b" in keys 0 and 8 but "a" in key 4. An
            // edit that reused the index would hit the wrong stroke there.
            if (key == 4)
                std::swap(strokes[0], strokes[1]);
            layer.frames[key] = makeFrame({text, drawn});
        }
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        // All three keys are selected, so edits are expected in each, although key 0 is the
        // current one.
        hub->selection().selectedFrames = {0, 4, 8};
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = -1;
        hub->selection().selectedPolyfill = -1;
        hub->selection().selectedSegmentPairs.clear();
        undo->clear();
    }
    // Resets the active stroke that activateStroke sets, before the base class takes its own
    // things down.
    void TearDown() override {
        hub->canvasInput().activeDrawingStrokeIndex = -1;
        hub->canvasInput().activeDrawingStrokeSegment = -1;
        HubTest::TearDown();
    }

    Figure& figureAt(int key, int id = 1) {
        return *hub->layers.front().frames.at(key).findFigure(id);
    }
    // Searches the first segment of figure 2 by id. An id that is not found yields an empty
    // default stroke, which is static so that the returned reference stays valid.
    const DrawingStroke& stroke(int key, const QString& id) {
        for (const DrawingStroke& s : figureAt(key, 2).segments.front().drawingStrokes) {
            if (s.strokeId == id)
                return s;
        }
        static const DrawingStroke none;
        return none;
    }
    // The index counts within the current key, key 0. The segment is given by its id, and figure 2
    // has to be selected for the stroke to be its own.
    void activateStroke(int index) {
        hub->selection().selectedFigureIds = {2};
        hub->canvasInput().activeDrawingStrokeSegment = 1;
        hub->canvasInput().activeDrawingStrokeIndex = index;
    }
    StyleService& styles() { return hub->styles(); }
};

TEST_F(GradientsAndStrokeStylesTest, DirectionCodesClampIntoTheirRange) {
    struct Case {
        int code;
        int type;
        double angle;
    };
    // 9 acts as 5: radial, like 4.
    const Case cases[] = {{0, 0, 90}, {1, 0, 270}, {2, 0, 0}, {3, 0, 180}, {4, 1, 90}, {9, 1, 90}};
    for (const Case& c : cases) {
        // Read back from key 8 and not from the current key 0, so each case also shows that the
        // edit reaches the other selected keys.
        styles().gradientDirectionChanged(c.code);
        const GradientData& paint = figureAt(8).gradient;
        EXPECT_EQ(paint.type, c.type) << c.code;
        // A radial gradient's angle is not compared, so the 90 in the cases for 4 and 9 is a mere
        // filler.
        if (c.type == 0) {
            EXPECT_DOUBLE_EQ(paint.angle, c.angle) << c.code;
        }
    }
}

TEST_F(GradientsAndStrokeStylesTest, EndColourMakesATextGradientThatIsSaved) {
    // The text's solid red becomes the stop at 0.0 and the new colour the stop at 1.0.
    styles().gradientColorChanged(Qt::blue);
    const GradientData& paint = figureAt(4).gradient;
    ASSERT_EQ(paint.stops.size(), 2u);
    EXPECT_EQ(paint.stops.front().color, QColor(Qt::red));
    EXPECT_DOUBLE_EQ(paint.stops.front().position, 0.0);
    EXPECT_EQ(paint.stops.back().color, QColor(Qt::blue));
    EXPECT_DOUBLE_EQ(paint.stops.back().position, 1.0);
    QByteArray xml;
    XmlWriter writer(&xml);
    writeFigureXml(writer, hub->layers.front().frames.at(4));
    EXPECT_TRUE(xml.contains("UseGradient")) << xml.toStdString();

    // Switching the gradient off keeps the first stop, so the text is solid red again and the blue
    // is gone.
    styles().useGradientChanged(false);
    EXPECT_EQ(figureAt(0).gradient.stops.size(), 1u);
    EXPECT_EQ(figureAt(0).gradient.firstColor(), QColor(Qt::red));
    EXPECT_EQ(undo->undoEntries().size(), 2u);

    // A rigged figure first in the selection is no text figure.
    hub->selection().selectedFigureIds = {2};
    // Neither a text figure nor a polyfill is selected now, so the call records nothing and the
    // count stays at 2.
    styles().gradientColorChanged(Qt::green);
    EXPECT_EQ(undo->undoEntries().size(), 2u);
}

TEST_F(GradientsAndStrokeStylesTest, PolyfillGradientOverThreeKeysIsUndoneExactly) {
    hub->selection().selectedFigureIds = {2};
    // With a polyfill selected, the same two calls that styled the text figure now write to its
    // fillPaint.
    hub->selection().selectedPolyfill = 5;
    const std::string before = describeScene(*hub);
    styles().useGradientChanged(true);
    styles().gradientColorChanged(Qt::yellow);
    for (const int key : {0, 4, 8}) {
        const GradientData& paint = figureAt(key, 2).polyfills.front().fillPaint;
        ASSERT_EQ(paint.stops.size(), 2u) << key;
        EXPECT_EQ(paint.lastColor(), QColor(Qt::yellow)) << key;
    }
    const std::string after = describeScene(*hub);
    // Switching the gradient on and choosing the colour are separate steps, so it takes two undos
    // to reach the first snapshot.
    undo->undoIt();
    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before);
    undo->redo();
    undo->redo();
    EXPECT_EQ(describeScene(*hub), after);
}

TEST_F(GradientsAndStrokeStylesTest, BackgroundDragIsOneStepAndNeedsNoFigureSelected) {
    styles().backgroundGradientChanged(GradientData::fromColor(Qt::green));
    EXPECT_TRUE(undo->undoEntries().empty()) << "a figure is selected";
    // An empty figure selection is what lets the background call through; the snapshot is taken
    // afterwards, so it describes the state the drag starts from.
    hub->selection().selectedFigureIds.clear();
    const std::string before = describeScene(*hub);
    for (int i = 0; i < 20; ++i)
        styles().backgroundGradientChanged(GradientData::fromColor(QColor(i, 0, 0)), true);
    // The release carries a different paint from the drag: direction code 4 makes it radial, so
    // type 1 in key 8 can be told from the single-colour paints sent before.
    styles().backgroundGradientChanged(GradientData::fromColors(Qt::black, Qt::white, 4), false);
    EXPECT_FALSE(undo->isPending());
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_EQ(hub->propKeyframes.backgroundKeys.at(8).paint.type, 1) << "the release writes";
    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before);
}

TEST_F(GradientsAndStrokeStylesTest, StrokeEditsFindTheActiveStrokeByIdInEveryKey) {
    activateStroke(1); // "b" in the current key
    styles().setDrawingStrokeColor(Qt::magenta);
    for (const int key : {0, 4, 8}) {
        // In key 4 this stroke sits at index 0, so the colour can arrive there only through the
        // id.
        EXPECT_EQ(stroke(key, "b").color, QColor(Qt::magenta)) << key;
        EXPECT_FALSE(stroke(key, "a").hasColor) << key;
    }
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_FALSE(stroke(4, "b").hasColor);

    // Without ids the index is used in every key.
    for (const int key : {0, 4, 8})
        for (DrawingStroke& s : figureAt(key, 2).segments.front().drawingStrokes)
            s.strokeId.clear();
    // A negative thickness is stored as 0 and still counts as set. With the ids cleared, index 1
    // in key 4 is the stroke that used to be "a".
    styles().setDrawingStrokeThickness(-3, false);
    EXPECT_DOUBLE_EQ(figureAt(4, 2).segments.front().drawingStrokes[1].thickness, 0.0);
    EXPECT_TRUE(figureAt(4, 2).segments.front().drawingStrokes[1].hasThickness);
}

TEST_F(GradientsAndStrokeStylesTest, StrokeDragIsOneStepWithAColourPickedMeanwhile) {
    activateStroke(0); // "a"
    const std::string before = describeScene(*hub);
    // Sends 3 to 8 as drag values, which leaves one open step and no entry yet.
    for (double value = 3; value < 9; ++value)
        styles().setDrawingStrokeThickness(value, true);
    ASSERT_TRUE(undo->isPending());
    // A colour has no drag flag of its own. Recording it separately here would split the open
    // thickness drag into two steps, so it becomes part of the pending one.
    styles().setDrawingStrokeColor(Qt::cyan);
    EXPECT_TRUE(undo->undoEntries().empty()) << "the colour joins the open drag";
    EXPECT_TRUE(undo->isPending());
    for (const int key : {0, 4, 8})
        EXPECT_EQ(stroke(key, "a").color, QColor(Qt::cyan)) << key;
    styles().setDrawingStrokeThickness(12, false);
    EXPECT_FALSE(undo->isPending());
    EXPECT_DOUBLE_EQ(stroke(8, "a").thickness, 12.0) << "the release writes its value";
    const std::string after = describeScene(*hub);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before) << "thickness and colour come back together";
    undo->redo();
    EXPECT_EQ(describeScene(*hub), after);

    // A fill gradient of one stop is mode 0 with the texture reset.
    figureAt(0, 2).segments.front().drawingStrokes[0].fillTexture.edit().textureId = 4;
    // Stroke "a" in key 0 was just given texture 4. A solid fill has to set that back to 0 and
    // leave no fill link in force, besides choosing mode 0.
    styles().setDrawingStrokeFillGradient(GradientData::fromColor(Qt::red));
    EXPECT_EQ(stroke(0, "a").fillPaintMode, 0);
    EXPECT_EQ(stroke(0, "a").fillTexture->textureId, 0);
    EXPECT_FALSE(stroke(0, "a").fillLink->inForce());
}

} // namespace
