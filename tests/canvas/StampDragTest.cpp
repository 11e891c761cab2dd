// A move-tool drag of a stamp-brushed figure through the canvas: the dabs
// laid for the first paint follow the figure step by step, and are where a
// fresh build at the new place would lay them.
#include "CanvasTestSupport.h"

#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/Utilities.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr int stampBrush = 100;

// A zigzag of six limbs from the origin.
Figure stampedLimbs(QPointF origin) {
    Figure figure;
    figure.id = 8;
    figure.location = origin;
    figure.thickness = 10;
    figure.brush = StrokeBrushSettings(stampBrush);
    for (int i = 1; i <= 6; ++i) {
        Segment limb;
        limb.id = i;
        limb.parent = i == 1 ? -1 : i - 1;
        limb.setVector(QPointF(30, i % 2 ? 12 : -12));
        limb.updateAngleAndLength();
        figure.segments.push_back(limb);
    }
    return figure;
}

// Two drawn strokes laid with the stamp brush of the figure: on a segment in
// the drawing's own space, as the draw tool lays them, or in the scene.
Figure stampedDrawing(QPointF origin, bool onSegment) {
    Figure figure;
    figure.id = 9;
    figure.location = origin;
    figure.thickness = 6;
    figure.brush = StrokeBrushSettings(stampBrush);
    Segment inScene;
    inScene.id = 1;
    inScene.thickness = 1;
    inScene.setVector(QPointF(120, 0)); // its end dot away from the origin
    inScene.updateAngleAndLength();
    for (const double y : {0.0, 30.0}) {
        DrawingStroke stroke = drawingStrokeFromPolyline(
            {origin + QPointF(0, y), origin + QPointF(60, y + 10), origin + QPointF(120, y)}, {});
        stroke.ensureStrokeId();
        if (onSegment)
            addDrawingStroke(figure, stroke, &Utilities::instance());
        else
            inScene.drawingStrokes.push_back(stroke);
    }
    if (!onSegment)
        figure.segments = {inScene};
    return figure;
}

// Every cached stamp mesh of one figure, by its key with the figure left out.
using MeshKey = std::tuple<int, int, int, int>; // frame, offset, segment, stroke
std::map<MeshKey, InkStrokeMesh> meshesOf(const FrameService& frames, int figureId) {
    std::map<MeshKey, InkStrokeMesh> meshes;
    for (const auto& [key, mesh] : frames.figureStampMeshes)
        if (std::get<3>(key) == figureId && mesh.hasDabs)
            meshes[{std::get<0>(key), std::get<1>(key), -1, -1}] = mesh;
    for (const auto& [key, mesh] : frames.strokeStampMeshes)
        if (std::get<3>(key) == figureId && mesh.hasDabs)
            meshes[{std::get<0>(key), std::get<1>(key), std::get<4>(key), std::get<5>(key)}] = mesh;
    return meshes;
}

class StampDragTest : public QuietCanvasTest {
protected:
    void SetUp() override {
        showQuietCanvas(QSize(480, 320));
        previousViewer = hub->viewer;
        hub->viewer = &viewer;
    }
    void TearDown() override {
        hub->viewer = previousViewer;
        hub->tools().setActiveTool(ToolId::Move);
        Undo::instance()->clear();
    }

    void mouse(QEvent::Type type, QPointF scene, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF local = viewer.screenToScenePoint(scene);
        QMouseEvent event(type, local, local, viewer.mapToGlobal(local), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &event);
    }

    Viewer* previousViewer = nullptr;
};

} // namespace

TEST_F(StampDragTest, TheDabsOfADraggedFigureFollowItAsAFreshBuildWouldLayThem) {
    ASSERT_TRUE(ready);
    struct Case {
        const char* name;
        Figure figure;
    };
    const std::vector<Case> cases{
        {"limbs", stampedLimbs({800, 480})},
        {"strokes on a segment", stampedDrawing({800, 480}, true)},
        {"strokes in the scene", stampedDrawing({800, 480}, false)},
    };
    FrameService& frames = hub->frames();
    for (const Case& c : cases) {
        setUpLayers(*hub, {{{0, {c.figure}}}});
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        Frame& key = hub->layers.front().frames.at(0);
        hub->buildFigure(key, 0, c.figure.id);
        hub->tools().setActiveTool(ToolId::Move);
        viewer.fitToViewport();
        Undo::instance()->clear();
        paintCanvas(viewer);
        paintCanvas(viewer);
        const auto before = meshesOf(frames, c.figure.id);
        ASSERT_FALSE(before.empty()) << c.name << ": the paint laid dabs";
        const std::int64_t laid = frames.inkMeshSerial;

        // The whole figure is grabbed by its origin.
        const QPointF start = key.findFigure(c.figure.id)->location;
        const QPointF step(12, 5);
        mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i) {
            mouse(QEvent::MouseMove, start + step * i, Qt::NoButton, Qt::LeftButton);
            paintCanvas(viewer);
            EXPECT_EQ(frames.inkMeshSerial, laid) << c.name << ": step " << i << " laid dabs";
        }
        const QPointF moved = key.findFigure(c.figure.id)->location - start;
        EXPECT_NEAR(moved.x(), step.x() * 4, 1e-6) << c.name;
        EXPECT_NEAR(moved.y(), step.y() * 4, 1e-6) << c.name;
        const auto shifted = meshesOf(frames, c.figure.id);
        ASSERT_EQ(shifted.size(), before.size()) << c.name;

        // The same figure with its meshes laid anew at its new place.
        frames.invalidateMeshCache(0, c.figure.id);
        paintCanvas(viewer);
        EXPECT_GT(frames.inkMeshSerial, laid) << c.name;
        const auto rebuilt = meshesOf(frames, c.figure.id);
        ASSERT_EQ(rebuilt.size(), shifted.size()) << c.name;
        for (const auto& [meshKey, mesh] : shifted) {
            const auto [frame, offset, segment, stroke] = meshKey;
            SCOPED_TRACE(testing::Message()
                         << c.name << ": segment " << segment << " stroke " << stroke);
            const auto fresh = rebuilt.find(meshKey);
            ASSERT_NE(fresh, rebuilt.end()) << c.name;
            const std::vector<Dab>& was = before.at(meshKey).dabs;
            ASSERT_EQ(mesh.dabs.size(), fresh->second.dabs.size()) << c.name;
            ASSERT_EQ(mesh.dabs.size(), was.size()) << c.name;
            for (std::size_t d = 0; d < mesh.dabs.size(); ++d) {
                EXPECT_NEAR(mesh.dabs[d].x, fresh->second.dabs[d].x, 1e-3) << c.name << " " << d;
                EXPECT_NEAR(mesh.dabs[d].y, fresh->second.dabs[d].y, 1e-3) << c.name << " " << d;
                // Dabs lie in the scene, a drawing's mapped there by its anchors.
                EXPECT_NEAR(mesh.dabs[d].x - was[d].x, moved.x(), 1e-3) << c.name << " " << d;
                EXPECT_NEAR(mesh.dabs[d].tangentDeg, fresh->second.dabs[d].tangentDeg, 1e-3)
                    << c.name << " " << d;
                EXPECT_NEAR(mesh.dabs[d].tipDiameter, fresh->second.dabs[d].tipDiameter, 1e-3)
                    << c.name << " " << d;
            }
        }
        mouse(QEvent::MouseButtonRelease, start + step * 4, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(Undo::instance()->undoEntries().size(), 1u) << c.name;
    }
}
