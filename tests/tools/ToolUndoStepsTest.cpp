#include "ToolTestSupport.h"

#include "core/canvasedit/IKTool.h"
#include "core/figures/StyleService.h"
#include "core/frames/FrameService.h"
#include "io/XmlWriter.h"
#include "project/FigureXml.h"

namespace {

// Key 0 holds a chain of four segments along x from the origin (ends at 10,
// 20, 30 and 40) and a text; key 10 the chain again, 60 lower, so the tween
// tool has a pose to blend toward.
class ToolUndoStepsTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Figure chain = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}, {4, 3}});
        key().figures = {chain};
        chain.location = QPointF(0, 60);
        hub->layers.front().frames[10] = makeFrame({chain});
        hub->buildFigure(key(), 0, 1);
        hub->buildFigure(key(10), 0, 1);
        hub->styles().createTextFigure(textAt, QStringLiteral("Hi"));
        undo->clear();
    }

    // Every stored figure field of the key, so that equal text means an
    // exactly restored key.
    QString stored(int frame) {
        QByteArray out;
        XmlWriter writer(&out);
        writeFigureXml(writer, key(frame));
        return QString::fromUtf8(out);
    }

    void goToKey(int frame) {
        hub->playback().playhead = frame;
        hub->playback().currentKey = frame;
    }

    const QPointF textAt{200, 200};
};

// A tween dragged on an in-between makes it a key and blends it: one undo
// step takes both back, one redo brings both.
TEST_F(ToolUndoStepsTest, ATweenBegunOnAnInBetweenIsOneStep) {
    hub->playback().playhead = 5;
    ASSERT_TRUE(hub->frames().isTweenFrame(5, 0));
    const QString before0 = stored(0), before10 = stored(10);
    hub->tools().setActiveTool(ToolId::Tween);
    press({15, 0});
    drag({55, 0});
    drag({95, 0});
    release({95, 0});
    ASSERT_TRUE(hub->layers.front().frames.contains(5)) << "the in-between became a key";
    const QString blended = stored(5);
    EXPECT_FALSE(undo->isPending());

    undo->undoIt();
    EXPECT_FALSE(hub->layers.front().frames.contains(5));
    EXPECT_EQ(stored(0), before0);
    EXPECT_EQ(stored(10), before10);
    EXPECT_TRUE(undo->undoEntries().empty()) << "nothing of the drag is left to undo";

    undo->redo();
    ASSERT_TRUE(hub->layers.front().frames.contains(5));
    EXPECT_EQ(stored(5), blended);
    EXPECT_TRUE(undo->redoEntries().empty());
}

// The tools whose drags open an undo entry, with where a drag of each starts.
struct DraggingTool {
    const char* name;
    int tool;
    QPointF from;
};
const DraggingTool draggingTools[] = {
    {"line", ToolId::Line, {300, 300}}, {"circle", ToolId::Circle, {300, 300}},
    {"text_move", ToolId::Text, {}},    {"tween", ToolId::Tween, {15, 0}},
    {"move", ToolId::Move, {15, 0}},    {"IK", ToolId::IK, {40, 0}},
};

// A tool and whether it is switched mid-drag (else the drag ends where it began).
class CutShortGesture : public ToolUndoStepsTest,
                        public ::testing::WithParamInterface<std::tuple<DraggingTool, bool>> {};

// A gesture whose tool is switched mid-drag, or which ends where it began,
// leaves no undo entry open: the next edit, on another key, is a step of its
// own, and undo and redo give both keys back exactly.
TEST_P(CutShortGesture, IsItsOwnUndoStep) {
    const auto& [t, switched] = GetParam();
    // The text is picked inside it, above its baseline.
    const QPointF from =
        t.tool == ToolId::Text ? key().figures.back().location + QPointF(3, -3) : t.from;
    hub->tools().setActiveTool(t.tool);
    const QString before0 = stored(0), before10 = stored(10);
    const QPointF away = from + QPointF(80, 20);
    press(from);
    drag(from + QPointF(40, 10));
    drag(away);
    if (switched) {
        hub->tools().setActiveTool(t.tool == ToolId::Line ? ToolId::Move : ToolId::Line);
        release(away);
    } else {
        drag(from);
        release(from);
    }
    EXPECT_FALSE(undo->isPending());
    const QString after0 = stored(0);
    if (switched && t.tool != ToolId::Line && t.tool != ToolId::Circle) {
        EXPECT_NE(after0, before0) << "a drag cut short keeps what it changed";
    }
    if (!switched && t.tool == ToolId::Tween) {
        EXPECT_EQ(after0, before0) << "a tween back at its press point changes nothing";
    }

    goToKey(10);
    hub->tools().setActiveTool(ToolId::Move);
    gesture({15, 60}, {15, 100});
    EXPECT_FALSE(undo->isPending());
    const QString after10 = stored(10);
    ASSERT_NE(after10, before10) << "the second drag moves the chain of key 10";

    undo->undoIt();
    EXPECT_EQ(stored(10), before10);
    EXPECT_EQ(stored(0), after0) << "the first gesture is a step of its own";
    if (after0 != before0)
        undo->undoIt();
    EXPECT_EQ(stored(0), before0);
    while (!undo->redoEntries().empty())
        undo->redo();
    EXPECT_EQ(stored(0), after0);
    EXPECT_EQ(stored(10), after10);
}

INSTANTIATE_TEST_SUITE_P(Tools, CutShortGesture,
                         ::testing::Combine(::testing::ValuesIn(draggingTools), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_switched" : "_backAtPress");
                         });

} // namespace
