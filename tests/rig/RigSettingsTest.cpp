/*
 * Drives the rig settings through a scene with keys 0 and 5 and checks what each key's host
 * segment stores and how many undo entries a call adds. The fixture selects both keys and starts
 * bone editing before each test, so that one setter call can write both keys as a single step.
 * Values put straight into a host bypass the setters, which is how a test makes the keys differ
 * beforehand.
 */
#include "RigSceneSupport.h"

#include "core/ToolService.h"
#include "rig/SkinKeys.h"

namespace {

class RigSettingsTest : public RigSceneTest {
protected:
    std::vector<int> keys() const override { return {0, 5}; }
    void SetUp() override {
        RigSceneTest::SetUp();
        hub->selection().selectedFrames = {0, 5};
        // A failed assertion here makes gtest skip the test body.
        ASSERT_TRUE(rig().editBones(1, 1));
    }
};

int paintedCells(const std::vector<std::uint8_t>& grid) {
    return int(std::count_if(grid.begin(), grid.end(), [](std::uint8_t b) { return b != 0; }));
}

} // namespace

TEST_F(RigSettingsTest, ChainAndSolverAreOneStepOverTheTargetKeysAndOnlyWhenTheyChange) {
    // Key 5 already matches the request, so the setter has to notice that key 0 differs.
    host(5).curvedChain = true;
    rig().setCurvedChain(true);
    EXPECT_TRUE(host(0).curvedChain);
    EXPECT_EQ(undo->undoEntries().size(), 1u) << "key 0 differed";
    rig().setCurvedChain(true);
    EXPECT_EQ(undo->undoEntries().size(), 1u) << "nothing differs";

    // The solver compares the current key only.
    host(5).flexiSolver = true;
    // False adds no entry and leaves key 5 at true; the next call writes both keys in the second
    // entry.
    rig().setSkinSolverFlexi(false);
    EXPECT_TRUE(host(5).flexiSolver);
    rig().setSkinSolverFlexi(true);
    EXPECT_TRUE(host(0).flexiSolver && host(5).flexiSolver);
    EXPECT_TRUE(rig().isSkinSolverFlexi());
    EXPECT_EQ(undo->undoEntries().size(), 2u);
}

TEST_F(RigSettingsTest, AnEdgeDragIsLiveAndOneStepOnRelease) {
    for (double value : {26.0, 28.0, 30.0})
        rig().setMeshEdge(value, true);
    EXPECT_EQ(host(5).meshEdge(), 30.0);
    EXPECT_TRUE(undo->undoEntries().empty());
    // The live calls already stored 30, yet the release must still add its step.
    rig().setMeshEdge(30.0, false);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    // Typed values are held to 10..32, and undo brings back the clamped 32, not the typed 40.
    for (const auto& [typed, stored] : {std::pair{40.0, 32.0}, {5.0, 10.0}}) {
        rig().setMeshEdge(typed, false);
        EXPECT_EQ(rig().rigMeshEdge(), stored);
    }
    EXPECT_EQ(undo->undoEntries().size(), 3u);
    undo->undoIt();
    EXPECT_EQ(host(5).meshEdge(), 32.0);
}

TEST_F(RigSettingsTest, ResettingCurvesNeedsACurvedChainWithCustomCurves) {
    pullBone(1, {0, 150});
    segment(2)->setCurveGeometry(2);
    // Counted after the set-up edits: the two steps added later are the chain switch and the
    // second reset, as the refused reset adds none.
    const std::size_t steps = undo->undoEntries().size();
    rig().resetBoneCurves();
    EXPECT_EQ(segment(2)->curveGeometry, 2) << "straight chains keep their curves";
    rig().setCurvedChain(true);
    rig().resetBoneCurves();
    EXPECT_EQ(segment(2)->curveGeometry, 0);
    EXPECT_EQ(undo->undoEntries().size(), steps + 2);
}

TEST_F(RigSettingsTest, ABrushOfThirtySixPaintsAnEllipseOnTheWidePicture) {
    hub->tools().activeTool = ToolId::Bind;
    rig().setRigidityPaintMode(true);
    EXPECT_FALSE(rig().addBoneMode);
    rig().setRigidityBrushSize(200);
    EXPECT_EQ(rig().rigidityBrushSize, 160.0);
    rig().setRigidityBrushSize(36);
    // The picture's middle lies at (0, 50).
    ASSERT_TRUE(rig().beginRigidityStroke({0, 50}));
    rig().commitRigEdit();
    const std::vector<std::uint8_t>& grid = host(5).rigidity();
    ASSERT_EQ(grid.size(), std::size_t(RigidityGridSide * RigidityGridSide));
    // Radii 0.18 across and 0.36 down, in picture units: 8.6 and 17.3 cells.
    const auto at = [&grid](double u, double v) {
        // Row first, then column: (0.5, 0.5) is cell 24 * 48 + 24 = 1176. At u = 0.65 the column
        // is 31, 7 cells from the middle and inside 8.6; at 0.72 it is 34, 10 cells away.
        return grid[std::size_t(int(v * 48) * 48 + int(u * 48))] != 0;
    };
    EXPECT_TRUE(at(0.5, 0.5));
    EXPECT_TRUE(at(0.5 + 0.15, 0.5));
    EXPECT_FALSE(at(0.5 + 0.22, 0.5));
    EXPECT_TRUE(at(0.5, 0.5 + 0.3));
    EXPECT_FALSE(at(0.5, 0.5 + 0.4));

    // The overlay shows the painted cells, cached while nothing changes.
    const RigBrushOverlay first = rig().rigidityOverlay();
    EXPECT_EQ(first.cellQuads.size(), std::size_t(4 * paintedCells(grid)));
    EXPECT_TRUE(first.brushShown);
    EXPECT_DOUBLE_EQ(first.brushRadius, 36.0);
    EXPECT_EQ(rig().rigidityOverlay().cellQuads, first.cellQuads);

    // Far off the picture nothing is painted.
    EXPECT_FALSE(rig().beginRigidityStroke({900, 900}));
    rig().dropRigEdit();

    // Once the last painted cell is erased, the host holds an empty grid, not one full of zeros.
    rig().setRigidityErase(true);
    rig().setRigidityBrushSize(160);
    ASSERT_TRUE(rig().beginRigidityStroke({0, 50}));
    for (QPointF p : {QPointF(-80, 20), QPointF(80, 20), QPointF(-80, 80), QPointF(80, 80)})
        rig().continueRigidityStroke(p);
    rig().commitRigEdit();
    EXPECT_TRUE(host(0).rigidity().empty());
    EXPECT_TRUE(rig().rigidityOverlay().cellQuads.empty());

    rig().setAddBoneMode(true);
    EXPECT_FALSE(rig().rigidityPaintMode);
    hub->tools().activeTool = ToolId::Move;
}
