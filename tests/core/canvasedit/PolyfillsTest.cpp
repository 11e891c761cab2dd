/*
 * Drives polyfill editing through the tool and canvas input services, then checks the figure, the
 * selection, the modified flag and the undo list. Clicks on segment ends gather corners, the enter
 * command turns them into a polyfill, and the property controls are called directly on the
 * polyfill service. Undo counts are exact in most tests, so what has been recorded or undone
 * earlier in a test decides the number expected later.
 */
#include "../../tools/ToolTestSupport.h"

#include "core/ToolService.h"
#include "model/Figure.h"

#include <functional>

namespace {

// The fill tool on figure 1, a chain of four segments along x ending at 10,
// 20, 30 and 40.
class PolyfillsTest : public ToolTest {
protected:
    // The base set-up has to come first, since hub and key() are used right after it. The figure
    // is put into the key before it is built by its id, and the fill tool is switched on last.
    void SetUp() override {
        ToolTest::SetUp();
        // Each pair is a segment id and its parent's id, with -1 for the root, so segment n ends
        // at x = 10 * n.
        key().figures = {makeFigure(1, {{1, -1}, {2, 1}, {3, 2}, {4, 3}})};
        hub->buildFigure(key(), 0, 1);
        hub->tools().setActiveTool(ToolId::Fill);
    }
    void click(QPointF p) {
        press(p);
        release(p);
    }
    // The key must hold at least one figure, because front() on an empty list is undefined. The
    // reference points into the key, so it does not outlive a replaced figure list.
    const Figure& figure(int frame = 0) { return key(frame).figures.front(); }
};

TEST_F(PolyfillsTest, EnterClosesThePolygonFromTwoCornersAndIdsFollowTheLargest) {
    click({10, 0});
    hub->tools().enterCommand();
    EXPECT_TRUE(figure().polyfills.empty()) << "one corner makes no polyfill";
    // The refused enter keeps the first corner, which is why one more click below is enough for
    // the segment ids {1, 2}.
    EXPECT_TRUE(hub->canvasInput().polyfills().buildingPolyfill);

    Polyfill one;
    one.id = 1;
    Polyfill four;
    four.id = 4;
    // Ids 1 and 4 leave a gap on purpose: the new id has to be 4 + 1 = 5, not the free 2 and not
    // the count plus one, 3.
    key().figures.front().polyfills = {one, four};
    // The polyfills were assigned straight to the figure, so the placeholders among its segments
    // have to be brought in line by hand.
    key().figures.front().rebuildPolyfillPlaceholders();
    click({20, 0});
    // Cleared here so that the check below can only see what the enter command itself sets.
    hub->modified = false;
    hub->tools().enterCommand();
    ASSERT_EQ(figure().polyfills.size(), 3u);
    EXPECT_EQ(figure().polyfills.back().id, 5);
    EXPECT_EQ(figure().polyfills.back().segmentIds, (std::vector<int>{1, 2}));
    EXPECT_EQ(hub->selection().selectedPolyfill, 5);
    EXPECT_FALSE(hub->canvasInput().polyfills().buildingPolyfill);
    EXPECT_TRUE(hub->modified);
    // Drawn above every segment.
    EXPECT_TRUE(figure().segments.back().polyfillPlaceholder);
}

TEST_F(PolyfillsTest, DeleteTakesCornersBackThenTheSelectedPolyfill) {
    click({10, 0});
    click({20, 0});
    click({30, 0});
    hub->tools().enterCommand();
    ASSERT_EQ(figure().polyfills.size(), 1u);
    // Counted from here, so the entries left by building the polyfill do not matter to the final
    // sum.
    const std::size_t steps = undo->undoEntries().size();
    // Three corners shrink to two and then to one. A polyfill of one corner cannot be built, but
    // it may remain while corners are being taken back.
    for (const std::size_t corners : {2u, 1u}) {
        hub->canvasInput().polyfills().deleteLastFillPoint(false);
        ASSERT_EQ(figure().polyfills.size(), 1u);
        EXPECT_EQ(figure().polyfills.front().segmentIds.size(), corners);
    }
    // The third call takes the last corner and the polyfill with it, and the selection falls back
    // to -1. Three calls make three undo entries.
    hub->canvasInput().polyfills().deleteLastFillPoint(false);
    EXPECT_TRUE(figure().polyfills.empty());
    EXPECT_EQ(hub->selection().selectedPolyfill, -1);
    EXPECT_EQ(undo->undoEntries().size(), steps + 3);
}

TEST_F(PolyfillsTest, AVanishedFigureEndsTheBuilding) {
    click({10, 0});
    click({20, 0});
    // The figure goes away while two corners are pending. Finishing must then drop both the flag
    // and the corners. The empty undo list also shows that corner clicks alone record nothing.
    key().figures.clear();
    hub->canvasInput().polyfills().finalizePolyfill();
    EXPECT_FALSE(hub->canvasInput().polyfills().buildingPolyfill);
    EXPECT_TRUE(hub->canvasInput().polyfills().fillPoints.empty());
    EXPECT_TRUE(undo->undoEntries().empty());
}

// Three keys selected, two holding the polyfill: one step restores both.
TEST_F(PolyfillsTest, PropertyChangesOverSelectedKeysAreOneUndoStepEach) {
    Figure withFill = figure();
    Polyfill shape;
    shape.id = 2;
    shape.segmentIds = {1, 2, 3};
    withFill.polyfills = {shape};
    withFill.rebuildPolyfillPlaceholders();
    Figure without = figure();
    LayerKeys& keys = hub->layers.front().frames;
    keys[0].figures = {withFill};
    keys[5].figures = {withFill};
    // Key 9 holds the same figure id without polyfill 2, so it is part of the selection but has
    // nothing to change.
    keys[9].figures = {without};
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedPolyfill = 2;
    hub->selection().selectedFrames = {0, 5, 9};

    hub->canvasInput().polyfills().polyfillColorChanged(Qt::red);
    EXPECT_EQ(figure(0).polyfills.front().color, QColor(Qt::red));
    EXPECT_EQ(figure(5).polyfills.front().color, QColor(Qt::red));
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_NE(figure(0).polyfills.front().color, QColor(Qt::red));
    EXPECT_NE(figure(5).polyfills.front().color, QColor(Qt::red));

    // A width drag of many steps is one step back to where it began; no
    // value goes below zero.
    for (const int width : {5, 8, 12})
        hub->canvasInput().polyfills().polyfillStrokeWidthChanged(width, true);
    // Passing false ends the drag. The widths run 5, 8, 12 and then -4, which is stored as 0.
    hub->canvasInput().polyfills().polyfillStrokeWidthChanged(-4, false);
    EXPECT_EQ(figure(5).polyfills.front().strokeWidth, 0);
    // The colour step has been undone already, so the single entry is the whole drag.
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    // Undo goes back to the width before the first step, not to 12, the last one before the
    // release.
    EXPECT_EQ(figure(5).polyfills.front().strokeWidth, shape.strokeWidth);

    hub->canvasInput().polyfills().polyfillOrderChanged(-3);
    EXPECT_EQ(figure(0).polyfills.front().drawOrder, 0);
    hub->canvasInput().polyfills().polyfillStrokeChanged(true);
    EXPECT_TRUE(figure(5).polyfills.front().strokePath);
    // The drag was undone as well, which leaves one entry for the order change and one for the
    // stroke change.
    EXPECT_EQ(undo->undoEntries().size(), 2u);
}

// Without a timeline selection each control edits the current key, as the
// segment controls do; where no key holds the polyfill nothing changes and
// the scene stays unmodified.
TEST_F(PolyfillsTest, PropertyChangesWithoutSelectedKeysEditTheCurrentKey) {
    using Change = std::function<void(CanvasInputService&)>;
    using Check = std::function<bool(const Polyfill&)>;
    // Each row pairs a control with a test for its effect. The test must be false for a default
    // polyfill, or the cases where nothing may change would fail.
    const struct {
        const char* name;
        Change change;
        Check changed;
    } controls[] = {
        {"color", [](CanvasInputService& c) { c.polyfills().polyfillColorChanged(Qt::red); },
         [](const Polyfill& p) { return p.color == QColor(Qt::red); }},
        {"stroke", [](CanvasInputService& c) { c.polyfills().polyfillStrokeChanged(true); },
         [](const Polyfill& p) { return p.strokePath; }},
        {"order", [](CanvasInputService& c) { c.polyfills().polyfillOrderChanged(3); },
         [](const Polyfill& p) { return p.drawOrder == 3; }},
        {"stroke width",
         [](CanvasInputService& c) { c.polyfills().polyfillStrokeWidthChanged(7, false); },
         [](const Polyfill& p) { return p.strokeWidth == 7; }},
    };
    Polyfill shape;
    shape.id = 2;
    shape.segmentIds = {1, 2, 3};
    for (const auto& control : controls) {
        for (const bool held : {true, false}) {
            SCOPED_TRACE(std::string(control.name) + (held ? "" : ", polyfill not held"));
            // The scene is set up anew for each of the eight cases, so that the expected 1 or 0
            // undo entries are not added to those of the case before.
            SetUp();
            Figure figure = this->figure();
            figure.polyfills = {shape};
            figure.rebuildPolyfillPlaceholders();
            key().figures = {figure};
            hub->selection().selectedFigureIds = {1};
            // The figure has no polyfill 7. Polyfill 2 is still there in that case, and the check
            // below shows that it is left alone.
            hub->selection().selectedPolyfill = held ? 2 : 7;
            hub->selection().selectedFrames.clear();
            hub->modified = false;

            control.change(hub->canvasInput());
            EXPECT_EQ(control.changed(this->figure().polyfills.front()), held);
            EXPECT_EQ(undo->undoEntries().size(), held ? 1u : 0u);
            EXPECT_EQ(hub->modified, held);
            // No control may leave an undo step open, and that includes the width control when it
            // is told that the drag is over.
            EXPECT_FALSE(undo->isPending());
            if (held) {
                undo->undoIt();
                EXPECT_FALSE(control.changed(this->figure().polyfills.front()));
            }
        }
    }
}

} // namespace
