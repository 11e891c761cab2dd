/*
 * Strokes are committed through CanvasInputService, and the outcome is read back from the key's
 * figures, the undo entries and MorphService. A stroke with no target makes a new figure, one with
 * a picked target takes that stroke's place, and one drawn in a multi-stroke session joins the
 * session's figure. The shared fixture starts with one figure of four strokes, so the figure count
 * and the id lists show which route a stroke took. The picked target, the session and the armed
 * morph are state held behind hub, so they must be set before the stroke that is to use them.
 */
#include "../../tools/ToolTestSupport.h"

#include "core/ToolSettingsService.h"
#include "core/clips/ClipService.h"
#include "model/Figure.h"
#include "morphs/MorphService.h"

namespace {

// The inner control points sit at one third and two thirds of the way, so the cubic is an exact
// straight line: from (0, 20) to (60, 20) they are (20, 20) and (40, 20). An empty id stands for a
// newly drawn stroke that has no name yet.
DrawingStroke straightStroke(const char* id, QPointF from, QPointF to) {
    DrawingStroke stroke;
    stroke.strokeId = QString::fromLatin1(id);
    ThickCubic cubic;
    cubic.p0 = from;
    cubic.cp1 = from + (to - from) / 3;
    cubic.cp2 = from + (to - from) * 2 / 3;
    cubic.p3 = to;
    stroke.cubics = {cubic};
    stroke.setThickness(4.0);
    return stroke;
}

// With the draw tool: figure 1's segment 1 holds strokes "a", "b" and "c"
// along y = 0, 20 and 40; its segment 2 holds "d" along y = 80.
class StrokesToFiguresTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        hub->tools().activeTool = ToolId::Draw;
        Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
        figure.segments[0].drawingStrokes = {straightStroke("a", {0, 0}, {60, 0}),
                                             straightStroke("b", {0, 20}, {60, 20}),
                                             straightStroke("c", {0, 40}, {60, 40})};
        figure.segments[1].drawingStrokes = {straightStroke("d", {0, 80}, {60, 80})};
        // This copies the local figure into the key, so its strokes have to be filled in before
        // this line; the build call then works on the key's copy.
        key().figures = {figure};
        hub->buildFigure(key(), 0, 1);
    }

    // Takes a position in the segment list, not a segment id: strokeIds(0) reads the segment with
    // id 1. It looks at the first figure, which stays figure 1 because new figures are expected at
    // the back.
    QStringList strokeIds(int segment) {
        QStringList ids;
        for (const DrawingStroke& s :
             key().figures.front().segments[std::size_t(segment)].drawingStrokes)
            ids << s.strokeId;
        return ids;
    }
};

TEST_F(StrokesToFiguresTest, ANewFigureTakesTheSlotsStyleWithSmoothingCappedAt100) {
    // The slot is held by reference, so the values set below are the ones the commit finds.
    // Smoothing 150 lies above the cap and must arrive as 100, while 7 must arrive unchanged.
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(0);
    slot.strokeSmoothing = 150;
    slot.thickness = 7;
    slot.color = QColor(10, 20, 30);
    hub->canvasInput().commitPolylineStroke({{200, 200}, {260, 230}, {300, 200}}, {}, {}, -1, -1,
                                            false);
    ASSERT_EQ(key().figures.size(), 2u);
    const Figure& drawn = key().figures.back();
    EXPECT_DOUBLE_EQ(drawn.drawingStrokeSmoothing, 100.0);
    EXPECT_DOUBLE_EQ(drawn.thickness, 7.0);
    EXPECT_EQ(drawn.color, QColor(10, 20, 30));
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

TEST_F(StrokesToFiguresTest, ACtrlClickedStrokeIsReplacedInPlaceAndItsSiblingsStay) {
    CanvasInputService& input = hub->canvasInput();
    // (30, 20) is the middle of "b" and lies 20 px from both "a" and "c", so the hit is
    // unambiguous.
    input.pickStrokeReplaceTarget({30, 20});
    EXPECT_EQ(input.replaceTarget.figureId, 1);
    EXPECT_EQ(input.replaceTarget.segmentId, 1);
    EXPECT_EQ(input.replaceTarget.strokeId, QStringLiteral("b"));

    input.commitPolylineStroke({{0, 25}, {15, 30}, {30, 25}}, {}, {}, -1, -1, false);
    EXPECT_EQ(key().figures.size(), 1u) << "no new figure";
    EXPECT_EQ(strokeIds(0), (QStringList{"a", "b", "c"}));
    // The id list alone can't show that anything was redrawn, since "b" keeps its name. The start
    // moving from y = 20 to y = 25 does.
    EXPECT_EQ(key().figures.front().segments[0].drawingStrokes[1].cubics.front().p0,
              QPointF(0, 25));
    EXPECT_EQ(strokeIds(1), QStringList{"d"});
    EXPECT_FALSE(input.replaceTarget.isComplete()) << "the target is used up";
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

TEST_F(StrokesToFiguresTest, SeveralStrokesReplaceOnlyTheTarget) {
    CanvasInputService& input = hub->canvasInput();
    const StrokeReplaceTarget target{1, 1, QStringLiteral("b")};
    // Two strokes go in for one. The first inherits "b", so references to that id still find a
    // stroke, and the second lands right behind it, ahead of "c".
    ASSERT_TRUE(input.replaceTargetStroke(
        target, {straightStroke("", {0, 21}, {10, 21}), straightStroke("", {20, 21}, {30, 21})}));
    const QStringList ids = strokeIds(0);
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(ids[0], QStringLiteral("a"));
    EXPECT_EQ(ids[1], QStringLiteral("b"));
    // The second stroke came in without an id and must have been given one; its text is not fixed,
    // so only its presence is checked.
    EXPECT_FALSE(ids[2].isEmpty());
    EXPECT_EQ(ids[3], QStringLiteral("c"));
    EXPECT_EQ(strokeIds(1), QStringList{"d"});
}

TEST_F(StrokesToFiguresTest, ACtrlClickTakesTheHitsOwnSegmentAndASecondClickLetsGo) {
    CanvasInputService& input = hub->canvasInput();
    input.pickStrokeReplaceTarget({30, 80});
    EXPECT_EQ(input.replaceTarget.segmentId, 2);
    EXPECT_EQ(input.replaceTarget.strokeId, QStringLiteral("d"));
    // Picking the stroke that is already the target works as a toggle and clears it.
    input.pickStrokeReplaceTarget({30, 80});
    EXPECT_FALSE(input.replaceTarget.isComplete());
    input.pickStrokeReplaceTarget({30, 40});
    EXPECT_EQ(input.replaceTarget.strokeId, QStringLiteral("c"));
    // A click that hits no stroke also drops the target, here "c", and puts the figure id back to
    // -1.
    input.pickStrokeReplaceTarget({500, 500}); // nothing there
    EXPECT_EQ(input.replaceTarget.figureId, -1);
}

// One drawing tool for the shared test below. The member draw is a plain function pointer, so the
// lambdas in the table can't capture anything; name becomes part of the test's name and must be
// unique and made of letters, digits or underscores.
struct ConnectedCase {
    const char* name;
    int tool;
    void (*draw)(CanvasInputService& input, QPointF from, QPointF to);
};

class DrawConnected : public StrokesToFiguresTest,
                      public ::testing::WithParamInterface<ConnectedCase> {};

// "Draw Connected" clicked with nothing selected: the first stroke makes a
// figure and every later stroke joins it, until Esc ends the session.
TEST_P(DrawConnected, TheFirstStrokesFigureTakesTheRest) {
    const ConnectedCase& c = GetParam();
    // Replaces the draw tool chosen in SetUp, so that the active tool matches the function that
    // draws.
    hub->tools().activeTool = c.tool;
    CanvasInputService& input = hub->canvasInput();
    input.topBarDrawTogetherClicked();
    c.draw(input, {200, 200}, {260, 200});
    ASSERT_EQ(key().figures.size(), 2u);
    // The id is kept instead of a reference, because the later strokes change the figures and the
    // figure is looked up afresh afterwards.
    const int drawn = key().figures.back().id;
    EXPECT_EQ(input.multiStrokeSession.figureId, drawn);
    c.draw(input, {200, 240}, {260, 240});
    c.draw(input, {200, 280}, {260, 280});
    ASSERT_EQ(key().figures.size(), 2u) << "no second figure";
    const Segment* drawing = key().findFigure(drawn)->drawingTargetSegment(-1);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->drawingStrokes.size(), 3u);
    EXPECT_EQ(undo->undoEntries().size(), 3u) << "one step a stroke";

    // Returns true as a session was still open. Once it has ended, the fourth stroke must start a
    // figure of its own, taking the count from 2 to 3.
    EXPECT_TRUE(input.endMultiStrokeBuildSession());
    c.draw(input, {200, 320}, {260, 320});
    EXPECT_EQ(key().figures.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, DrawConnected,
    ::testing::Values(
        ConnectedCase{
            "draw", ToolId::Draw,
            [](CanvasInputService& input, QPointF from, QPointF to) {
                input.commitPolylineStroke({from, (from + to) / 2, to}, {}, {}, -1, -1, false);
            }},
        ConnectedCase{"pen", ToolId::Pen,
                      [](CanvasInputService& input, QPointF from, QPointF to) {
                          // The pen hands over a finished cubic, where the draw case passes raw
                          // points to be turned into a stroke. Both have to join the session in
                          // the same way.
                          input.addPenStroke(straightStroke("", from, to));
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// The first members after the name set the scene; armed and value are the expected result. The
// value is compared only when armed is not empty, so the 0 in the other rows expects nothing.
struct MorphArmCase {
    const char* name;
    bool clipEdit;
    std::vector<MorphChannel> channels;
    bool sessionOpen;
    QString armed; // empty: the replacement arms nothing
    double value;
};

class ReplacementArmsAMorph : public StrokesToFiguresTest,
                              public ::testing::WithParamInterface<MorphArmCase> {
protected:
    // The flag is cleared while hub is still usable, before the base class tears down.
    void TearDown() override {
        hub->clips().clipEditActive = false;
        StrokesToFiguresTest::TearDown();
    }
};

// A Ctrl-click replacement on a clip's drawing with channels arms its last
// channel at its maximum, in a session opened before the replacement's undo
// step, and leaves the kept stroke's id for the recorder.
TEST_P(ReplacementArmsAMorph, OnAClipDrawingWithChannels) {
    const MorphArmCase& c = GetParam();
    hub->clips().clipEditActive = c.clipEdit;
    key().morphChannels = c.channels;
    MorphService& morphs = hub->morphs();
    morphs.morphSessionOpen = c.sessionOpen;
    // "other" is not a channel in any row, so finding it unchanged later proves that the
    // replacement did not arm one of its own.
    morphs.armedMorphChannel = c.sessionOpen ? QStringLiteral("other") : QString();
    ASSERT_TRUE(hub->canvasInput().replaceTargetStroke({1, 1, QStringLiteral("b")},
                                                       {straightStroke("", {0, 25}, {60, 25})}));
    EXPECT_EQ(strokeIds(0), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    // A session it opened records the reshape with its step and takes the
    // id; otherwise the id waits for the recorder.
    const bool recorded = !c.sessionOpen && !c.armed.isEmpty();
    // Taking the id also clears it, so this has to be the first of the two calls. Only the row
    // lastChannelAtItsMaximum counts as recorded and expects an empty id; the other four still
    // find "b".
    EXPECT_EQ(morphs.takeLastReplacedStrokeId(), recorded ? QString() : QStringLiteral("b"));
    EXPECT_TRUE(morphs.takeLastReplacedStrokeId().isEmpty()) << "reading clears it";
    if (c.sessionOpen) {
        EXPECT_EQ(morphs.armedMorphChannel, QStringLiteral("other")) << "an open session stays";
        return;
    }
    // For rows that arm nothing this checks that the channel name stayed empty, and the next line
    // that no session was opened.
    EXPECT_EQ(morphs.armedMorphChannel, c.armed);
    EXPECT_EQ(morphs.morphSessionOpen, !c.armed.isEmpty());
    if (c.armed.isEmpty())
        return;
    EXPECT_DOUBLE_EQ(morphs.armedMorphValue, c.value);
    EXPECT_EQ(morphs.morphSessionKey, 0);
    // One undo entry exists by now, yet the depth is 0: it was noted before the replacement pushed
    // its step.
    EXPECT_EQ(morphs.morphSessionUndoDepth, 0) << "the reshape's step comes after the mark";
    const MorphChannel* armed = key().findMorph(c.armed);
    ASSERT_NE(armed, nullptr);
    EXPECT_EQ(armed->stops.size(), 1u) << "the replacement is the armed channel's stop";
    // While the reshape is being recorded a new stroke adds nothing.
    hub->canvasInput().commitPolylineStroke({{200, 200}, {260, 230}}, {}, {}, -1, -1, false);
    EXPECT_EQ(key().figures.size(), 1u);
}

// Sets the name and range and leaves the rest at its defaults, so the single stop found after a
// replacement was added by it.
MorphChannel channel(const char* name, double min, double max) {
    MorphChannel made;
    made.name = QString::fromLatin1(name);
    made.min = min;
    made.max = max;
    return made;
}

// The first row has two channels to show that the last one wins: "smile" at 2.5, not "blink" at 1.
// Each later row breaks one condition for arming.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplacementArmsAMorph,
    ::testing::Values(
        MorphArmCase{"lastChannelAtItsMaximum",
                     true,
                     {channel("blink", 0, 1), channel("smile", -1, 2.5)},
                     false,
                     "smile",
                     2.5},
        MorphArmCase{"notInAClipEdit", false, {channel("smile", 0, 1)}, false, "", 0},
        MorphArmCase{"noChannels", true, {}, false, "", 0},
        // Its maximum is its rest value: a reshape there is the drawing's own.
        MorphArmCase{"maximumAtRest", true, {channel("smile", 0.2, 0.2)}, false, "", 0},
        MorphArmCase{"sessionAlreadyOpen", true, {channel("smile", 0, 1)}, true, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The session is filled segment first, then figure, then the flag for being active: {3, 12, true}
// reads as segment 3 of figure 12.
struct StatusCase {
    MultiStrokeBuildSession session;
    const char* text;
};

// Derives from ToolTest directly, as the text is made from the session's ids and no stroke is
// drawn.
class DrawConnectedStatus : public ToolTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(DrawConnectedStatus, SaysWhatTheNextStrokeJoins) {
    hub->canvasInput().multiStrokeSession = GetParam().session;
    // The expected texts contain a long dash, which needs UTF-8 decoding; fromLatin1 would garble
    // it.
    EXPECT_EQ(hub->canvasInput().multiStrokeStatusText(), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawConnectedStatus,
    ::testing::Values(
        StatusCase{{-1, -1, false}, ""},
        StatusCase{{-1, -1, true}, "Draw Connected — next strokes share a figure (Esc to finish)"},
        StatusCase{{-1, 12, true}, "Combining strokes on figure 12 — press Esc to finish"},
        StatusCase{{3, 12, true}, "Adding strokes to figure 12, segment 3 — press Esc to finish"}));

} // namespace
