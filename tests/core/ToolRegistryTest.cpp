/*
 * Checks that the hub's tool service holds an object for each tool id tested, and that switching
 * tools makes the new object active while the pen drops its unfinished path. Objects are looked up
 * by id and cast to their concrete class, so a wrong registration shows up as a null pointer.
 */
#include "HubTestSupport.h"

#include "core/ToolService.h"
#include "core/canvasedit/IKTool.h"
#include "tools/BucketTool.h"
#include "tools/LineCircleTool.h"
#include "tools/PenTool.h"

TEST_F(HubTest, RegistryHoldsOneObjectPerToolWithState) {
    // Bind is included, and the loop relies on the ids from 0 up to it having no gaps.
    for (int id = 0; id <= ToolId::Bind; ++id)
        EXPECT_NE(hub->tools().toolObject(id), nullptr) << "tool " << id;
    EXPECT_NE(hub->tools().ikTool, nullptr);
    EXPECT_EQ(hub->tools().toolObject(ToolId::IK), hub->tools().ikTool);
    EXPECT_NE(dynamic_cast<BucketTool*>(hub->tools().toolObject(ToolId::Bucket)), nullptr);
    EXPECT_NE(dynamic_cast<PenTool*>(hub->tools().toolObject(ToolId::Pen)), nullptr);
}

TEST_F(HubTest, LineAndCircleAreSeparateObjects) {
    auto* line = dynamic_cast<LineCircleTool*>(hub->tools().toolObject(ToolId::Line));
    auto* circle = dynamic_cast<LineCircleTool*>(hub->tools().toolObject(ToolId::Circle));
    // Without these checks, one null and one valid pointer would pass as different objects.
    ASSERT_NE(line, nullptr);
    ASSERT_NE(circle, nullptr);
    EXPECT_NE(line, circle);
}

TEST_F(HubTest, SwitchingAwayDeactivatesAndDiscardsThePenPath) {
    CallLog log;
    FakeViewer viewer(log);
    hub->viewer = &viewer;
    hub->tools().switchToolObject(ToolId::Pen);
    auto* pen = dynamic_cast<PenTool*>(hub->tools().toolObject(ToolId::Pen));
    ASSERT_EQ(hub->tools().activeToolObject, pen);
    // Gives the pen a one-node path and a nonzero mode, so the checks after the switch can see
    // them cleared.
    pen->nodes.append(PenNode{QPointF(1, 2), {}, {}, false, false});
    pen->nodePositions.append(QPointF(1, 2));
    pen->mode = 1;

    hub->tools().switchToolObject(ToolId::Camera);
    EXPECT_EQ(hub->tools().activeToolObject, hub->tools().toolObject(ToolId::Camera));
    EXPECT_TRUE(pen->nodes.isEmpty());
    EXPECT_TRUE(pen->nodePositions.isEmpty());
    EXPECT_EQ(pen->mode, 0);
    EXPECT_TRUE(log.calls.contains(QStringLiteral("canvas.floatingButtons")))
        << "the discarded path disappears from the canvas";

    hub->tools().switchToolObject(ToolId::Circle);
    EXPECT_EQ(hub->tools().activeToolObject, hub->tools().toolObject(ToolId::Circle));
}
