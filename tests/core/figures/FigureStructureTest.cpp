/*
 * Runs the structural edits of FigureEditService, such as flips, stacking, splitting, re-rooting
 * and linking, and checks the resulting figures, undo entries and status messages. A test writes a
 * selection into the hub's services, calls a command and reads the frames back. Most commands take
 * their target from that shared selection and not from arguments, so what a test leaves selected
 * decides what the next call changes. Some tests call SetUp again to return to the two starting
 * keys.
 */
#include "../HubTestSupport.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <QSignalSpy>

#include <cmath>
#include <numbers>

namespace {

// One layer with keys 0 and 5, each holding figure 1: segment 1 of vector
// (30, 0) at the origin (100, 50) with a child 2, and figure 3 hanging from
// segment 1's end.
class FigureStructureTest : public HubTest {
protected:
    // Writes the keys straight into the model, then clears the undo entries and messages, so tests
    // can compare absolute counts.
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const int key : {0, 5}) {
            Figure limb = makeFigure(1, {{1, -1}, {2, 1}});
            limb.location = QPointF(100.0, 50.0);
            limb.segments[0].dx = 30.0;
            limb.segments[0].length = 30.0;
            Figure hanging = makeFigure(3, {{1, -1}});
            // 130 is the origin's 100 plus segment 1's dx of 30, so the figure already sits where
            // its attachment puts it.
            hanging.location = QPointF(130.0, 50.0);
            hanging.attachedFigure = 1;
            hanging.attachedSegment = 1;
            layer.frames[key] = makeFrame({limb, hanging});
        }
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        hub->selection().selectedFrames = {0};
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = -1;
        hub->selection().selectedSegmentPairs.clear();
        hub->selection().selectionFocus = 2;
        hub->tools().activeTool = ToolId::Move;
        undo->clear();
        messages.clear();
        // Tests call SetUp repeatedly; a second connection to the same hub would append each
        // message twice.
        QObject::disconnect(hub, nullptr, &receiver, nullptr);
        QObject::connect(hub, &Director::transientStatusMessage, &receiver,
                         [this](const QString& text, int) { messages.append(text); });
    }

    Frame& key(int k = 0) { return hub->layers.front().frames.at(k); }
    // The figure must exist, since the result of findFigure is dereferenced unchecked. Look it up
    // again after a command that may add, remove or reorder figures, because the reference points
    // into the key's own list.
    Figure& figure(int id, int k = 0) { return *key(k).findFigure(id); }
    // The segment id comes first, then the key, then the figure: segment(1, 0, 3) is segment 1 of
    // figure 3 in key 0. The id must be present in that figure.
    Segment& segment(int segmentId, int k = 0, int figureId = 1) {
        Figure& owner = figure(figureId, k);
        return owner.segments[std::size_t(owner.segmentIndex(segmentId))];
    }
    // Figure ids from back to front: a figure brought to the front comes last.
    std::vector<int> order(int k = 0) {
        std::vector<int> ids;
        for (const Figure& each : key(k).figures)
            ids.push_back(each.id);
        return ids;
    }
    FigureEditService& edits() { return hub->figures(); }

    QObject receiver;
    QStringList messages;
};

TEST_F(FigureStructureTest, FlipHMirrorsTheFigureAboutItsOriginAndTwiceRestoresIt) {
    const Figure before = figure(1);
    // Compares with != and no tolerance, so the second flip has to give back equal values and not
    // just close ones.
    const auto sameSegments = [](const Figure& a, const Figure& b) {
        for (std::size_t i = 0; i < a.segments.size(); ++i) {
            const Segment& x = a.segments[i];
            const Segment& y = b.segments[i];
            if (x.dx != y.dx || x.dy != y.dy || x.angle != y.angle || x.curve != y.curve ||
                x.flippedH != y.flippedH || x.flippedV != y.flippedV)
                return false;
        }
        return a.segments.size() == b.segments.size();
    };
    edits().flipH();
    EXPECT_DOUBLE_EQ(segment(1).dx, -30.0);
    EXPECT_NEAR(segment(1).angle, std::numbers::pi, 1e-12);
    EXPECT_TRUE(segment(1).flippedH);
    EXPECT_EQ(figure(1).location, QPointF(100.0, 50.0));
    // The end of segment 1 moves from 100 + 30 = 130 to 100 - 30 = 70, and the attached figure
    // follows although only figure 1 is selected.
    EXPECT_EQ(figure(3).location, QPointF(70.0, 50.0)) << "the hanging figure at the mirrored end";
    EXPECT_DOUBLE_EQ(segment(1, 0, 3).dx, -10.0) << "and mirrored itself";
    edits().flipH();
    EXPECT_TRUE(sameSegments(figure(1), before));
    EXPECT_EQ(undo->undoEntries().size(), 2u);
}

// Several figures share one axis, the middle of their joint box [0, 40], so x becomes 40 - x and
// they swap sides. Flipped about its own origin, figure 5 would land on [-10, 0] instead.
TEST_F(FigureStructureTest, FlipOfSeveralFiguresMirrorsAboutTheirCommonBox) {
    Utilities& shapes = Utilities::instance();
    Figure left = makeFigure(5, {{1, -1}, {2, 1}});
    left.segments[1].dx = -10.0;     // back over the first: the box stays [0, 10]
    left.segments[1].segGroupId = 7; // a clip segment keeps its facing
    Figure right = makeFigure(6, {{1, -1}});
    right.location = QPointF(20.0, 0.0);
    right.segments[0].dx = 20.0;
    right.segments[0].length = 20.0;
    key().figures = {left, right};
    hub->selection().selectedFigureIds = {5, 6};
    for (const int id : {5, 6})
        hub->buildFigure(key(), 0, id);
    // The measured rectangle is wider than the segment vectors. Those of figure 5 start at x = 0,
    // so its left edge lies at -pad.
    const double pad = -shapes.figureBoundingRect(figure(5), false).rectangle.left();
    edits().flipH();
    // Boxes [0, 10] and [20, 40] become [30, 40] and [0, 20].
    const QRectF five = shapes.figureBoundingRect(figure(5), false).rectangle;
    const QRectF six = shapes.figureBoundingRect(figure(6), false).rectangle;
    EXPECT_NEAR(five.left(), 30.0 - pad, 1e-6);
    EXPECT_NEAR(five.right(), 40.0 + pad, 1e-6);
    EXPECT_NEAR(six.left(), 0.0 - pad, 1e-6);
    EXPECT_NEAR(six.right(), 20.0 + pad, 1e-6);
    EXPECT_TRUE(segment(1, 0, 5).flippedH);
    EXPECT_FALSE(segment(2, 0, 5).flippedH) << "every clip segment keeps FlippedH";
}

// The flags do not follow the command names: flipSegV sets flippedH and flipSegH sets flippedV.
// Each flip also negates the curve, from 15 to -15 and back.
TEST_F(FigureStructureTest, SegmentFlipsMirrorTheSegmentAlone) {
    hub->selection().selectedSegment = 1;
    segment(1).curve = 15.0;
    edits().flipSegV();
    EXPECT_DOUBLE_EQ(segment(1).dy, 0.0);
    EXPECT_DOUBLE_EQ(segment(1).curve, -15.0);
    EXPECT_TRUE(segment(1).flippedH);
    edits().flipSegH();
    EXPECT_DOUBLE_EQ(segment(1).dx, -30.0);
    EXPECT_DOUBLE_EQ(segment(1).curve, 15.0);
    EXPECT_TRUE(segment(1).flippedV);
    EXPECT_DOUBLE_EQ(segment(2).dx, 10.0) << "the child keeps its direction";
    EXPECT_EQ(undo->undoEntries().size(), 2u);

    // If this flip went through, dx would be back at 30.
    hub->playback().onTweenFrame = true;
    edits().flipSegH();
    EXPECT_DOUBLE_EQ(segment(1).dx, -30.0) << "not on an in-between";
    hub->playback().onTweenFrame = false;
}

TEST_F(FigureStructureTest, ImageFlipBoxesSetTheSelectedSegmentsInTheSelectedKeys) {
    hub->selection().selectedFrames = {0, 5};
    edits().setFlippedHImage(true);
    EXPECT_TRUE(undo->undoEntries().empty()) << "a figure without a segment: nothing";
    // Pairs hold the figure id, then the segment id. Figure 3 is reached although
    // selectedFigureIds holds only 1, while segment 1 of figure 1 is in no pair and stays
    // unflipped.
    hub->selection().selectedSegmentPairs = {{1, 2}, {3, 1}};
    edits().setFlippedHImage(true);
    edits().setFlippedVImage(true);
    for (const int k : {0, 5}) {
        EXPECT_TRUE(segment(2, k).flippedH && segment(2, k).flippedV) << k;
        EXPECT_TRUE(segment(1, k, 3).flippedH) << k;
        EXPECT_FALSE(segment(1, k).flippedH) << k;
    }
    EXPECT_EQ(undo->undoEntries().size(), 2u);
}

// The selected figures end up side by side in the order they had in the key, whatever the order of
// the selection. In the first case the block 1, 3 steps over 4, so {1, 3, 4} becomes {4, 1, 3}.
TEST_F(FigureStructureTest, StackingMovesTheSelectedFiguresAsOneBlock) {
    using Slot = void (FigureEditService::*)(bool);
    struct Case {
        const char* name;
        std::vector<int> figures;
        std::vector<int> selected;
        Slot slot;
        std::vector<int> order;
        // Expected undo entries; with 0 the modified flag has to stay false too.
        std::size_t steps = 1;
    };
    const Case cases[] = {
        {"two forward", {1, 3, 4}, {1, 3}, &FigureEditService::bringForward, {4, 1, 3}},
        {"two to the back", {1, 3, 4, 6}, {4, 6}, &FigureEditService::sendBack, {4, 6, 1, 3}},
        {"selection order does not matter",
         {1, 3, 4, 6},
         {6, 4},
         &FigureEditService::sendBack,
         {4, 6, 1, 3}},
        {"one backward", {1, 3, 4}, {4}, &FigureEditService::sendBackward, {1, 4, 3}},
        {"already in front", {1, 3, 4}, {3, 4}, &FigureEditService::bringFront, {1, 3, 4}, 0},
        {"already at the back", {1, 3, 4}, {1}, &FigureEditService::sendBackward, {1, 3, 4}, 0},
        {"apart, to the front", {1, 3, 4}, {1, 4}, &FigureEditService::bringFront, {3, 1, 4}},
    };
    for (const Case& c : cases) {
        SetUp();
        key().figures.clear();
        for (const int id : c.figures)
            key().figures.push_back(makeFigure(id, {{1, -1}}));
        hub->selection().selectedFigureIds = c.selected;
        // Cleared right before the command, so only the command can set it. The call goes through
        // a member pointer, which cannot use a default argument, so the bool is passed explicitly.
        hub->modified = false;
        (edits().*c.slot)(false);
        EXPECT_EQ(order(), c.order) << c.name;
        EXPECT_EQ(undo->undoEntries().size(), c.steps) << c.name;
        EXPECT_EQ(hub->modified, c.steps > 0) << c.name;
    }
}

// A stroke can stand at different positions in different keys: index 0 is a in key 0 but b in key
// 5. The active index is therefore turned into an id in the current key, and that id moves in each
// selected key.
TEST_F(FigureStructureTest, ASelectedDrawingStrokeMovesByItsIdInEveryKey) {
    const auto strokes = [](std::initializer_list<const char*> ids) {
        std::vector<DrawingStroke> list;
        for (const char* id : ids) {
            DrawingStroke stroke;
            stroke.strokeId = QString::fromLatin1(id);
            list.push_back(stroke);
        }
        return list;
    };
    segment(1, 0).drawingStrokes = strokes({"a", "b", "c"});
    segment(1, 5).drawingStrokes = strokes({"b", "a", "c"});
    hub->selection().selectedFrames = {0, 5};
    hub->canvasInput().activeDrawingStrokeSegment = 1;
    hub->canvasInput().activeDrawingStrokeIndex = 0;
    ASSERT_TRUE(edits().hasDrawingStrokeTarget());
    edits().bringFront();
    for (const int k : {0, 5}) {
        QStringList ids;
        for (const DrawingStroke& stroke : segment(1, k).drawingStrokes)
            ids.append(stroke.strokeId);
        EXPECT_EQ(ids.back(), QStringLiteral("a")) << "key " << k;
    }
    EXPECT_EQ(hub->canvasInput().activeDrawingStrokeIndex, 2);
    EXPECT_EQ(order(), (std::vector<int>{1, 3})) << "the figures stay";
    ASSERT_EQ(undo->undoEntries().size(), 1u);

    // A lone stroke cannot move, and the segment does not move instead.
    segment(1, 0).drawingStrokes = strokes({"a"});
    hub->selection().selectedFrames = {0};
    hub->selection().selectedSegment = 1;
    edits().bringFront();
    EXPECT_EQ(figure(1).segments.front().id, 1);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

TEST_F(FigureStructureTest, SplitAndRubberLimbGiveNewSegmentsOneIdInEveryKey) {
    segment(1, 5).length = 100.0;
    segment(1, 0).length = 100.0;
    // Only key 5 gets a segment 9, taken from a throwaway figure. The new segment must then be 10
    // in both keys; numbering each key by itself would give 3 in key 0.
    figure(1, 5).segments.push_back(makeFigure(1, {{9, 2}}).segments.front());
    hub->selection().selectedFrames = {0, 5};
    hub->selection().selectedSegment = 1;
    edits().splitSegment();
    for (const int k : {0, 5}) {
        ASSERT_GE(figure(1, k).segmentIndex(10), 0) << "key " << k;
        // The old id stays on the outer half: the new segment 10 takes over the parent -1, and 1
        // hangs from it.
        EXPECT_EQ(segment(1, k).parent, 10);
        EXPECT_DOUBLE_EQ(segment(1, k).length, 50.0);
        EXPECT_DOUBLE_EQ(segment(10, k).length, 50.0);
        EXPECT_EQ(segment(10, k).parent, -1);
    }
    ASSERT_EQ(undo->undoEntries().size(), 1u);

    // A rubber limb of 3 on a segment of length 90.
    SetUp();
    for (const int k : {0, 5}) {
        segment(2, k).length = 90.0;
        segment(2, k).updateVector();
    }
    // Segment 6 exists in key 5 only, yet it makes the new links 7 and 8 in both keys.
    figure(1, 5).segments.push_back(makeFigure(1, {{6, 1}}).segments.front());
    hub->selection().selectedFrames = {0, 5};
    hub->selection().selectedSegment = 2;
    // Answers the count without a dialog. Three segments mean two new links ahead of the old one,
    // each 90 / 3 = 30 long.
    edits().setRubberLimbCountRunner([](QWidget*) { return 3.0; });
    edits().makeRubberLimb();
    edits().setRubberLimbCountRunner({});
    for (const int k : {0, 5}) {
        // old parent 1 -> first link 7 -> second link 8 -> the limb 2
        EXPECT_EQ(segment(2, k).parent, 8) << "key " << k;
        EXPECT_EQ(segment(8, k).parent, 7) << "key " << k;
        EXPECT_EQ(segment(7, k).parent, 1) << "key " << k;
        for (const int id : {2, 7, 8})
            EXPECT_NEAR(segment(id, k).length, 30.0, 1e-9) << id;
        EXPECT_TRUE(segment(7, k).rubber);
        EXPECT_DOUBLE_EQ(segment(8, k).rubberBend(), 3.0);
        EXPECT_FALSE(segment(2, k).rubber);
    }
    EXPECT_EQ(messages.back(), QStringLiteral("Rubber limb created (3 segments)."));
    ASSERT_EQ(undo->undoEntries().size(), 1u);

    // A cancelled count changes nothing.
    edits().setRubberLimbCountRunner([](QWidget*) { return std::optional<double>(); });
    hub->selection().selectedSegment = 1;
    edits().makeRubberLimb();
    edits().setRubberLimbCountRunner({});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

// Segment 7 lies outside the branch but still counts for the numbering, so 2, 3 and 4 are copied
// as 8, 9 and 10. The copy of 2 hangs from the original parent 1, the deeper copies from copies.
TEST_F(FigureStructureTest, DuplicateBranchNumbersTheCopiesAfterTheLargestId) {
    Figure tree = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}, {4, 3}, {7, 1}});
    key().figures = {tree};
    hub->selection().selectedSegment = 2;
    edits().duplicateBranch();
    const Figure& copied = figure(1);
    ASSERT_EQ(copied.segments.size(), 8u);
    EXPECT_EQ(segment(8).parent, 1);
    EXPECT_EQ(segment(9).parent, 8);
    EXPECT_EQ(segment(10).parent, 9);
}

TEST_F(FigureStructureTest, ChangeRootNeedsTheRightToolAFreeFigureAndConsent) {
    Figure chain = makeFigure(1, {{1, -1}, {2, 1}});
    key().figures = {chain};
    hub->selection().selectedSegment = 2;
    int asked = 0;
    edits().setConfirmRunner([&asked](QWidget*, QString title, QString) {
        ++asked;
        EXPECT_EQ(title, QStringLiteral("Change Root"));
        return true;
    });
    hub->tools().activeTool = ToolId::Line;
    edits().changeFigureRoot();
    EXPECT_EQ(asked, 0) << "the wrong tool shows no box";
    hub->tools().activeTool = ToolId::Move;
    // This key has no figure 4; a value other than -1 is enough to count as attached.
    figure(1).attachedFigure = 4;
    EXPECT_FALSE(edits().canChangeFigureRoot()) << "an attached figure";
    edits().changeFigureRoot();
    EXPECT_EQ(asked, 0);
    figure(1).attachedFigure = -1;

    edits().changeFigureRoot();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(hub->selection().selectedSegment, -1);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(figure(1).segments, chain.segments);
    // The runner refers to the local counter, so it is removed before the test returns.
    edits().setConfirmRunner({});

    // A lone segment can always be re-rooted, never made a temporary root.
    key().figures = {makeFigure(1, {{1, -1}})};
    hub->selection().selectedSegment = 1;
    EXPECT_TRUE(edits().canChangeFigureRoot());
    EXPECT_FALSE(edits().canRootAtSelectedSegment());
}

// A refused attachment changes nothing: the figure keeps hanging where it hung.
TEST_F(FigureStructureTest, AttachingRefusesTheFigureItselfAndCyclesKeepingTheOldAttachment) {
    Figure base = makeFigure(5, {{1, -1}});
    base.location = QPointF(300.0, 0.0);
    key().figures.push_back(base);
    figure(1).attachedFigure = 5;
    figure(1).attachedSegment = 1;
    const QPointF at = figure(1).location;
    // target -> refused: the figure itself, then figure 3 hanging from it
    for (const int target : {1, 3}) {
        // Figure 3 already hangs from figure 1, so hanging 1 from 3 would close a loop.
        EXPECT_FALSE(edits().attachFigureToSegment(1, target, 1)) << target;
        EXPECT_EQ(figure(1).attachedFigure, 5) << target;
        EXPECT_EQ(figure(1).attachedSegment, 1) << target;
        EXPECT_EQ(figure(1).location, at) << target;
    }
    EXPECT_TRUE(
        messages.contains(QStringLiteral("This figure is already attached to the target figure.")));
    figure(3).attachedFigure = -1;
    EXPECT_TRUE(edits().attachFigureToSegment(3, 1, 2));
    EXPECT_EQ(figure(3).attachedSegment, 2);
}

// Linking 3 with 2 takes 2 out of the group {1, 2}. The single segment left there is no group any
// more, so only {2, 3} remains, in ascending order although 3 was picked first.
TEST_F(FigureStructureTest, LinkingMovesASegmentIntoItsNewGroup) {
    Figure tree = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}});
    key().figures = {tree};
    key(5).figures = {tree};
    hub->selection().selectedFrames = {0, 5};
    hub->selection().selectedSegmentPairs = {{1, 1}, {1, 2}};
    edits().linkSelectedSegments();
    hub->selection().selectedSegmentPairs = {{1, 3}, {1, 2}};
    edits().linkSelectedSegments();
    for (const int k : {0, 5})
        EXPECT_EQ(*figure(1, k).coMoveGroups, (std::vector<std::vector<int>>{{2, 3}})) << k;
    edits().linkSelectedSegments();
    EXPECT_EQ(undo->undoEntries().size(), 2u) << "an existing group records nothing";
    // The third link still sends a message although it records no undo entry.
    EXPECT_EQ(messages.size(), 3);

    // Esc with a linked active segment removes its whole group.
    hub->selection().selectedSegmentPairs.clear();
    hub->selection().selectedSegment = 3;
    // Limits the unlinking to key 0, so key 5 keeps its group.
    hub->selection().selectedFrames = {0};
    EXPECT_TRUE(edits().unlinkActiveSegment());
    EXPECT_TRUE(figure(1).coMoveGroups->empty());
    EXPECT_EQ(figure(1, 5).coMoveGroups->size(), 1u);
    undo->undoIt();
    EXPECT_EQ(figure(1).coMoveGroups->size(), 1u);
}

} // namespace
