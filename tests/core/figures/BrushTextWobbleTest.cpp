/*
 * Checks what the style service writes to selected figures and segments, and how much one undo
 * takes back. The fixture rebuilds two alike keyframes before each test. Tests set the hub's
 * selection and playback fields directly, call the service, then look figures and segments up
 * again through helpers. Edits with a second flag get true while a drag is running and false for
 * its release, which must leave a single undo step for the whole drag.
 */
#include "../HubTestSupport.h"

#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/TextFigureFont.h"

#include <cmath>
#include <limits>

namespace {

// Keys at 0 and 4 with figure 1 (segments 1 and 2) and figure 2 (one
// segment); figure 1 is selected on both keys.
class BrushTextWobbleTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        // Both keys hold the same ids, so a check on key 4 shows that an edit reached past the
        // current key 0.
        for (const int key : {0, 4})
            layer.frames[key] =
                makeFrame({makeFigure(1, {{1, -1}, {2, 1}}), makeFigure(2, {{1, -1}})});
        hub->groups.clear();
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().onTweenFrame = false;
        hub->selection().selectedFrames = {0, 4};
        hub->selection().selectedFigureIds = {1};
        // -1 means no selected segment. With the pair list empty as well, edits go to the figures
        // in selectedFigureIds.
        hub->selection().selectedSegment = -1;
        hub->selection().selectedSegmentPairs.clear();
        // Tests compare the number of steps with fixed counts, so the list has to start empty.
        undo->clear();
    }
    void TearDown() override {
        hub->groups.clear();
        HubTest::TearDown();
    }

    Figure& figureAt(int key, int id = 1) {
        return *hub->layers.front().frames.at(key).findFigure(id);
    }
    // The segment must exist: segmentIndex is negative for an unknown id, and the cast would turn
    // that into a huge index. The segment id comes before the figure id here, the reverse of
    // selectedSegmentPairs.
    Segment& segmentAt(int key, int segmentId, int figureId = 1) {
        Figure& figure = figureAt(key, figureId);
        return figure.segments[std::size_t(figure.segmentIndex(segmentId))];
    }
    // A clip with one key holding one figure; the figure shows the clip `inner` when given.
    void addClip(int id, int inner) {
        Group clip;
        clip.id = id;
        // Keeps clip figures apart from figures 1 and 2: clip 1 holds figure 11, clip 2 holds
        // figure 12.
        Figure figure = makeFigure(10 + id, {{1, -1}});
        figure.segments.front().segGroupId = inner;
        Layer layer;
        layer.frames[0] = makeFrame({figure});
        clip.clipLayers.push_back(layer);
        hub->groups.push_back(clip);
    }
    // Searches by id on every call, because undo puts back the clip list and a reference kept from
    // before could dangle.
    Figure& clipFigure(int id) {
        for (Group& clip : hub->groups) {
            if (clip.id == id)
                return clip.clipLayers.front().frames.at(0).figures.front();
        }
        throw std::logic_error("no clip");
    }
    StyleService& styles() { return hub->styles(); }
};

TEST_F(BrushTextWobbleTest, CapCodesAreStoredAsGiven) {
    // Four codes make four steps; with the pair edit below that gives the five counted at the end.
    // Code 0 counts too, although the caps start at 0.
    for (const int code : {0, 1, 2, 7}) {
        styles().setCapStyle(code);
        EXPECT_EQ(segmentAt(4, 2).capStyle, code);
        EXPECT_EQ(segmentAt(0, 1, 2).capStyle, 0) << "unselected figures keep theirs";
    }
    // Pairs are {figure, segment}. Figure 2 is not in selectedFigureIds, so the pair alone brings
    // the edit to it.
    hub->selection().selectedSegmentPairs = {{2, 1}};
    styles().setCapStyle(1);
    EXPECT_EQ(segmentAt(4, 1, 2).capStyle, 1);
    EXPECT_EQ(undo->undoEntries().size(), 5u);
}

TEST_F(BrushTextWobbleTest, ThicknessKeepsFiniteValuesOfZeroOrMore) {
    struct Case {
        double value;
        double expected;
    };
    const double start = figureAt(0).thickness;
    // The rows run in order on the same figures. NaN and infinity are ignored and so must come
    // first, while the start value still stands; -1 is raised to 0, and the final 14 is what the
    // undo at the end returns to.
    const Case cases[] = {{std::nan(""), start},
                          {std::numeric_limits<double>::infinity(), start},
                          {-1.0, 0.0},
                          {14.0, 14.0}};
    for (const Case& c : cases) {
        styles().changeThickness(c.value, false);
        EXPECT_DOUBLE_EQ(figureAt(4).thickness, c.expected) << c.value;
        EXPECT_DOUBLE_EQ(segmentAt(4, 1).thickness, 1.0) << "segments keep theirs";
    }
    // A selected segment takes it; in multi-segment mode too, never below 0.
    hub->selection().selectedSegment = 2;
    styles().changeThickness(3.0, false);
    EXPECT_DOUBLE_EQ(segmentAt(0, 2).thickness, 3.0);
    // selectedSegment is still 2 here, yet the edit lands on segment 1 of figure 2.
    hub->selection().selectedSegmentPairs = {{2, 1}};
    styles().changeThickness(-5.0, false);
    EXPECT_DOUBLE_EQ(segmentAt(4, 1, 2).thickness, 0.0);

    // A drag is one step restoring the value from before it.
    hub->selection().selectedSegmentPairs.clear();
    hub->selection().selectedSegment = -1;
    undo->clear();
    // Sends 1 to 5 as drag values; the release then writes 9. The one step holds 14, from before
    // the first drag value.
    for (double value = 1; value < 6; ++value)
        styles().changeThickness(value, true);
    styles().changeThickness(9.0, false);
    EXPECT_DOUBLE_EQ(figureAt(4).thickness, 9.0);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_DOUBLE_EQ(figureAt(4).thickness, 14.0);
}

TEST_F(BrushTextWobbleTest, FigureBrushChangesTheCurrentKeyOnly) {
    // A negative texture index leaves the brush at 0.
    styles().setFigureBrushTexture(-1);
    EXPECT_EQ(figureAt(0).brush->brushIndex, 0);
    StrokeBrushSettings brush(3);
    // Key 4 is selected too but keeps brush 0, unlike cap and thickness edits, which reach both
    // selected keys.
    styles().setFigureBrushSettings(brush);
    EXPECT_EQ(figureAt(0).brush->brushIndex, 3);
    EXPECT_EQ(figureAt(4).brush->brushIndex, 0);
    undo->undoIt();
    EXPECT_EQ(figureAt(0).brush->brushIndex, 0);
}

TEST_F(BrushTextWobbleTest, TextFiguresTakeTextFontAndOutline) {
    hub->playback().playhead = 0;
    styles().createTextFigure(QPointF(300, 200), QStringLiteral("Hi"));
    ASSERT_EQ(hub->selection().selectedFigureIds.size(), 1u);
    // Creating a text figure also selects it, which is how the test learns its id.
    const int id = hub->selection().selectedFigureIds.front();
    EXPECT_EQ(figureAt(0, id).text(), QStringLiteral("Hi"));
    EXPECT_EQ(figureAt(0, id).location, QPointF(300, 200));
    hub->selection().selectedFrames = {0};
    // Empty text is replaced by the placeholder; a single blank below is stored as it is.
    styles().textChanged(QString());
    EXPECT_EQ(figureAt(0, id).text(), QStringLiteral("Insert Text Here"));
    styles().textChanged(QStringLiteral(" "));
    EXPECT_EQ(figureAt(0, id).text(), QStringLiteral(" ")) << "a blank is kept";
    // Style 3 turns on bold and italic together.
    styles().fontStyleChanged(3);
    figureAt(0, id).scale = 1.5;
    const QFont font = textFigureFont(figureAt(0, id));
    // The point size follows the figure's scale: 36 * 1.5 = 54.
    EXPECT_EQ(font.pointSize(), int(36 * 1.5));
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());

    // A rigged figure first in the selection: no text edit, but its outline flag.
    hub->selection().selectedFigureIds = {1, id};
    const std::size_t steps = undo->undoEntries().size();
    styles().fontChanged(QStringLiteral("Inter"));
    EXPECT_EQ(undo->undoEntries().size(), steps);
    styles().strokeTextChanged(true);
    EXPECT_TRUE(figureAt(0).strokeText());

    // Undo of the creation removes the figure again; none on an in-between.
    while (!undo->undoEntries().empty())
        undo->undoIt();
    EXPECT_EQ(hub->layers.front().frames.at(0).findFigure(id), nullptr);
    hub->playback().onTweenFrame = true;
    styles().createTextFigure(QPointF(1, 1), QStringLiteral("No"));
    // Only figures 1 and 2 are left, so the call on an in-between added nothing.
    EXPECT_EQ(hub->layers.front().frames.at(0).figures.size(), 2u);
    hub->playback().onTweenFrame = false;
}

TEST_F(BrushTextWobbleTest, WobbleReachesNestedClipsOnceAndUndoRestoresThem) {
    // Clip 1 shows clip 2, which shows clip 1 again; both segments of the
    // figure show clip 1.
    addClip(1, 2);
    addClip(2, 1);
    for (const int key : {0, 4}) {
        segmentAt(key, 1).segGroupId = 1;
        segmentAt(key, 2).segGroupId = 1;
    }
    // The clips show each other, so a walk that did not remember visited clips would never end.
    styles().wobbleChanged(true);
    EXPECT_TRUE(figureAt(4).wobble);
    EXPECT_TRUE(clipFigure(1).wobble);
    EXPECT_TRUE(clipFigure(2).wobble);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_FALSE(figureAt(4).wobble);
    EXPECT_FALSE(clipFigure(1).wobble) << "undo restores the clip list";
    EXPECT_FALSE(clipFigure(2).wobble);

    // A hold of 0 frames is raised to 1.
    styles().wobbleBoilHoldFramesChanged(0, false);
    EXPECT_EQ(clipFigure(2).wobbleBoilHoldFrames, 1);
    // Amplitude has no lower bound at 0: -3 is stored and is the value the drag below must give
    // back.
    styles().wobbleAmplitudeChanged(-3, false);
    EXPECT_DOUBLE_EQ(figureAt(0).wobbleAmplitude, -3.0);

    // A drag: one step that also restores the clips.
    undo->clear();
    for (double value = 1; value < 5; ++value)
        styles().wobbleAmplitudeChanged(value, true);
    styles().wobbleAmplitudeChanged(7, false);
    EXPECT_DOUBLE_EQ(clipFigure(2).wobbleAmplitude, 7.0);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_DOUBLE_EQ(clipFigure(2).wobbleAmplitude, -3.0);
    EXPECT_DOUBLE_EQ(figureAt(4).wobbleAmplitude, -3.0);
}

} // namespace
