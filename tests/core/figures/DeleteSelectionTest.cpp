/*
 * Runs one delete command on different selections and checks what disappears: a segment, figures,
 * or whole keys. The active tool, the selection focus and the selected ids decide which. The
 * fixture leaves the layer without keys, so a test first builds its frames, then sets the
 * selection, deletes, and compares the remaining keys and figures. Each test also checks that the
 * deletion is one undo step that brings the removed parts back.
 */
#include "../HubTestSupport.h"

#include "core/ToolService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

namespace {

class DeleteSelectionTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->layers.front().frames.clear();
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        hub->selection().selectedFrames = {0};
        hub->selection().selectedFigureIds.clear();
        hub->selection().selectedSegment = -1;
        hub->selection().selectedSegmentPairs.clear();
        // With focus 2 the command works on figures and segments. The tests that delete whole keys
        // switch to 1.
        hub->selection().selectionFocus = 2;
        hub->tools().activeTool = ToolId::Move;
        undo->clear();
    }

    Layer& layer() { return hub->layers.front(); }
    Frame& key(int k = 0) { return layer().frames.at(k); }
    Figure& figure(int id, int k = 0) { return *key(k).findFigure(id); }
    // Looks only in figure 1, and the segment must exist there, as a missing id gives a negative
    // index.
    Segment& segment(int segmentId, int k = 0) {
        Figure& owner = figure(1, k);
        return owner.segments[std::size_t(owner.segmentIndex(segmentId))];
    }
    // The keys come out in ascending order, whatever order a test inserted them in.
    std::vector<int> keys() {
        std::vector<int> all;
        for (const auto& [k, frame] : layer().frames)
            all.push_back(k);
        return all;
    }
    // The segment id is fixed at 1, because the tests tell entries apart by figure id alone.
    static ClipChange change(int figureId) {
        ClipChange entry;
        entry.figureId = figureId;
        entry.segmentId = 1;
        return entry;
    }
    FigureEditService& edits() { return hub->figures(); }
};

TEST_F(DeleteSelectionTest, TheEditToolDeletesTheSelectedSegment) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, int>> segments;
        int child;
        QPointF childVector;
    };
    // Chain 1 -> 2 -> 3, each (10, 0); segment 2 goes.
    const Case cases[] = {
        {"one child is stretched over the gap", {{1, -1}, {2, 1}, {3, 2}}, 3, {20.0, 0.0}},
        {"two children keep their vectors", {{1, -1}, {2, 1}, {3, 2}, {4, 2}}, 4, {10.0, 0.0}},
    };
    for (const Case& c : cases) {
        // The rows share one test body, so the fixture is set up again to give each an empty
        // layer, a cleared selection and no undo steps.
        SetUp();
        // Figure 5 hangs from segment 2, the one about to go.
        Figure hanging = makeFigure(5, {{1, -1}});
        hanging.attachedFigure = 1;
        hanging.attachedSegment = 2;
        layer().frames[0] = makeFrame({makeFigure(1, c.segments), hanging});
        hub->tools().activeTool = ToolId::Edit;
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = 2;
        edits().deleteSelection();
        // A negative index means the figure has no segment with that id.
        EXPECT_LT(figure(1).segmentIndex(2), 0) << c.name;
        EXPECT_EQ(segment(c.child).parent, 1) << c.name;
        // An only child takes over the removed vector: (10, 0) + (10, 0) = (20, 0), so its end
        // stays at x = 30. With two children each keeps (10, 0) and its end moves back to 20.
        EXPECT_EQ(QPointF(segment(c.child).dx, segment(c.child).dy), c.childVector) << c.name;
        EXPECT_EQ(figure(5).attachedFigure, -1) << c.name << ": a figure hanging at it lets go";
        EXPECT_EQ(hub->selection().selectedSegment, -1) << c.name;
        ASSERT_EQ(undo->undoEntries().size(), 1u) << c.name;
        undo->undoIt();
        EXPECT_GE(figure(1).segmentIndex(2), 0) << c.name;
    }
}

TEST_F(DeleteSelectionTest, FiguresGoFromEverySelectedKeyWithTheirClipChanges) {
    for (const int k : {0, 4})
        layer().frames[k] = makeFrame({makeFigure(1, {{1, -1}}), makeFigure(2, {{1, -1}})});
    // Clip-only keys after 0: one holds only figure 1's entry, one both.
    Frame only = makeFrame();
    only.clipOnlyChange = true;
    only.clipChanges = {change(1)};
    Frame both = only;
    both.clipChanges = {change(1), change(2)};
    // Keys 1 and 2 are not selected, yet they lose figure 1's entries too. Key 2 survives because
    // it still has an entry for figure 2.
    layer().frames[1] = only;
    layer().frames[2] = both;
    hub->selection().selectedFrames = {0, 4};
    hub->selection().selectedFigureIds = {1};
    edits().deleteSelection();
    for (const int k : {0, 4}) {
        ASSERT_EQ(key(k).figures.size(), 1u) << k;
        EXPECT_EQ(key(k).figures.front().id, 2) << k;
    }
    EXPECT_EQ(keys(), (std::vector<int>{0, 2, 4})) << "the emptied clip-only key goes";
    ASSERT_EQ(key(2).clipChanges.size(), 1u);
    EXPECT_EQ(key(2).clipChanges.front().figureId, 2);
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    // No figure is selected any more, so the focus drops to 1, the value under which keys are
    // deleted.
    EXPECT_EQ(hub->selection().selectionFocus, 1);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(keys(), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(key(4).figures.size(), 2u);
}

TEST_F(DeleteSelectionTest, TheLastSegmentsOfAFigureTakeTheFigureAndItsClipChanges) {
    layer().frames[0] = makeFrame({makeFigure(1, {{1, -1}, {2, 1}}), makeFigure(2, {{1, -1}})});
    Frame later = makeFrame();
    later.clipOnlyChange = true;
    later.clipChanges = {change(1)};
    layer().frames[3] = later;
    hub->selection().selectedFigureIds = {1};
    // The pairs name both segments of figure 1, so nothing of the figure would be left.
    hub->selection().selectedSegmentPairs = {{1, 1}, {1, 2}};
    edits().deleteSelection();
    EXPECT_EQ(key().figures.size(), 1u);
    EXPECT_EQ(keys(), (std::vector<int>{0})) << "the frame-edit path purges clip changes too";
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(keys(), (std::vector<int>{0, 3}));
    EXPECT_EQ(figure(1).segments.size(), 2u);
}

TEST_F(DeleteSelectionTest, SelectedKeysGoWithTheirInBetweens) {
    setKeys(layer(), {0, 2, 5, 9});
    // Figure 9 marks the last key so it can be recognised after it has moved.
    layer().frames[9].figures = {makeFigure(9, {{1, -1}})};
    hub->selection().selectionFocus = 1;
    hub->selection().selectedFrames = {2, 5};
    edits().deleteSelection();
    // Each key goes with the frames up to the next one: 3 from 2 to 5 and 4 from 5 to 9. Key 9
    // moves back by 7 and lands on 2.
    EXPECT_EQ(keys(), (std::vector<int>{0, 2}));
    EXPECT_EQ(key(2).figures.front().id, 9) << "key 9 closed both gaps";
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(keys(), (std::vector<int>{0, 2, 5, 9}));

    // A redo repeating the deletion records nothing new.
    hub->selection().selectedFrames = {2, 5};
    edits().deleteSelection(true);
    EXPECT_EQ(keys(), (std::vector<int>{0, 2}));
    // The undo above had already emptied the list, so 0 shows that nothing was added.
    EXPECT_EQ(undo->undoEntries().size(), 0u);
}

TEST_F(DeleteSelectionTest, DeletingEveryKeyEmptiesFrameZero) {
    layer().frames[0] = makeFrame({makeFigure(1, {{1, -1}})});
    hub->selection().selectionFocus = 1;
    hub->selection().selectedFrames = {0};
    edits().deleteSelection();
    // Key 0 itself stays, so the layer is never left without a key; only its figures go.
    EXPECT_EQ(keys(), (std::vector<int>{0}));
    EXPECT_TRUE(key().figures.empty());
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(key().figures.size(), 1u);
}

} // namespace
