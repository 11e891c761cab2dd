#include "ToolTestSupport.h"

#include "tools/TextTool.h"

#include <optional>

namespace {

// Figure 1: a chain of four segments along x, ends at 10, 20, 30 and 40.
class ClickToolsTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        key().figures = {makeFigure(1, {{1, -1}, {2, 1}, {3, 2}, {4, 3}})};
        hub->buildFigure(key(), 0, 1);
    }
    void TearDown() override {
        TextTool::setTextRunner(nullptr);
        ToolTest::TearDown();
    }
    void click(QPointF p, Keys k = {}) {
        press(p, k);
        release(p, k);
    }
    const Figure& figure() { return key().figures.front(); }
};

TEST_F(ClickToolsTest, FillClicksCollectCloseAndExtendPolyfills) {
    hub->tools().setActiveTool(ToolId::Fill);
    click({10, 0});
    click({20, 0});
    click({20, 0}); // the last point again: nothing
    EXPECT_EQ(hub->canvasInput().polyfills().fillPoints, (std::vector<int>{1, 2}));
    click({30, 0});
    click({10, 0}); // the first point: closes
    ASSERT_EQ(figure().polyfills.size(), 1u);
    EXPECT_EQ(figure().polyfills[0].segmentIds, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(hub->canvasInput().polyfills().buildingPolyfill);
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    // The selected polyfill (by its id) grows by further clicks, but not by its ends.
    EXPECT_EQ(hub->selection().selectedPolyfill, figure().polyfills[0].id);
    click({30, 0});
    EXPECT_EQ(figure().polyfills[0].segmentIds.size(), 3u);
    click({40, 0});
    EXPECT_EQ(figure().polyfills[0].segmentIds, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(undo->undoEntries().size(), 2u);

    // A click on a polyfill's first point selects it instead of starting anew.
    hub->selection().selectedPolyfill = -1;
    click({10, 0});
    EXPECT_EQ(hub->selection().selectedPolyfill, figure().polyfills[0].id);
    EXPECT_FALSE(hub->canvasInput().polyfills().buildingPolyfill);
}

TEST_F(ClickToolsTest, TextClicksAskAtReleaseOrPickAText) {
    hub->tools().setActiveTool(ToolId::Text);
    int asked = 0;
    // answer -> figures after a click on empty stage
    const struct {
        std::optional<QString> answer;
        std::size_t figures;
    } cases[] = {{std::nullopt, 1}, {QStringLiteral("Hi"), 2}};
    for (const auto& c : cases) {
        TextTool::setTextRunner([&](QWidget*) {
            ++asked;
            return c.answer;
        });
        click({500, 500});
        EXPECT_EQ(key().figures.size(), c.figures);
    }
    EXPECT_EQ(asked, 2);
    const Figure& text = key().figures.back();
    EXPECT_EQ(text.text(), QStringLiteral("Hi"));

    // A press on the text picks it, and the drag moves it without asking.
    const QPointF origin = text.location;
    const int id = text.id;
    const QPointF inside = origin + QPointF(3, -3); // the text sits on its baseline
    press(inside);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{id});
    drag(inside + QPointF(30, 5));
    release(inside + QPointF(30, 5));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(key().findFigure(id)->location, origin + QPointF(30, 5));
}

TEST_F(ClickToolsTest, BucketAltClickChoosesTheStrokeTarget) {
    hub->tools().setActiveTool(ToolId::Bucket);
    click({15, 0}, {.alt = true});
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    EXPECT_TRUE(key().figures.front().segments.size() == 4u);
    // Without Alt nothing is filled: the press falls through.
    hub->selection().selectedFigureIds.clear();
    click({15, 0});
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
}

} // namespace
