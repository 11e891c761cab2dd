// Drawings as older programs left them, reached through the window: strokes
// saved without ids get ids on opening, carried across the figure's keys (a
// clip's as the scene's), and a fill whose outline the edit tool drags across
// itself keeps its larger lobe.
#include "CanvasPathTest.h"

#include "canvas/CanvasTestSupport.h"
#include "core/Commands.h"
#include "core/figures/SelectionService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/FigureFixtures.h"
#include "geometry/FillRegions.h"
#include "model/Group.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include <map>

namespace {

using OlderDrawingsPath = CanvasPathTest;

Figure drawnFigure(std::vector<DrawingStroke> strokes) {
    Segment segment = fixtures::limb(1, -1, 0, 60);
    segment.updateAngleAndLength();
    segment.drawingStrokes = std::move(strokes);
    Figure figure = fixtures::figureAt(QPointF(300, 250), {segment});
    figure.id = 1;
    return figure;
}

// The scene's layers and a clip's own take the same pass.
TEST_F(OlderDrawingsPath, StrokesSavedWithoutIdsTakeIdsThatHoldAcrossTheKeys) {
    Director* hub = Director::instance();
    const Figure figure = drawnFigure({fixtures::strokeThrough({{0, 0}, {100, 0}}, 3),
                                       fixtures::strokeThrough({{0, 50}, {100, 80}}, 3)});
    const std::map<int, std::vector<Figure>> keys{{0, {figure}}, {4, {figure}}, {8, {figure}}};
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const bool inClip : {false, true}) {
        SCOPED_TRACE(inClip ? "a clip's layer" : "the scene's layer");
        if (inClip) {
            // The scene shows the clip on its one segment.
            Figure host = figure;
            host.segments.front().drawingStrokes.clear();
            host.segments.front().segGroupId = 7;
            setUpLayers(*hub, {{{0, {host}}}});
            Group clip;
            clip.id = 7;
            clip.clipLayers.emplace_back();
            for (const auto& [frame, figures] : keys)
                clip.clipLayers.front().frames[frame].figures = figures;
            hub->groups = {clip};
        } else {
            setUpLayers(*hub, {keys});
            hub->groups.clear();
        }
        const QString path = QDir(folder.path()).filePath(QStringLiteral("older.vxproj"));
        ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, path, false));
        ASSERT_TRUE(hub->projectFiles().openProject(path));

        ASSERT_EQ(hub->layers.size(), 1u);
        ASSERT_EQ(hub->groups.size(), inClip ? 1u : 0u);
        const Layer& drawn = inClip ? hub->groups.front().clipLayers.at(0) : hub->layers.front();
        const auto idsAt = [&](int frame) {
            std::vector<QString> ids;
            const Frame& key = drawn.frames.at(frame);
            for (const DrawingStroke& stroke : key.figures.at(0).segments.at(0).drawingStrokes)
                ids.push_back(stroke.strokeId);
            return ids;
        };
        const std::vector<QString> first = idsAt(0);
        ASSERT_EQ(first.size(), 2u);
        EXPECT_FALSE(first[0].isEmpty());
        EXPECT_FALSE(first[1].isEmpty());
        EXPECT_NE(first[0], first[1]);
        EXPECT_EQ(idsAt(4), first) << "the later keys take the first key's ids";
        EXPECT_EQ(idsAt(8), first);
    }
}

// A filled square whose corner is dragged down past the opposite side: the
// outline crosses itself, and the release keeps the larger of its two lobes.
TEST_F(OlderDrawingsPath, AFillDraggedIntoAFigureEightKeepsItsLargerLobe) {
    Director* hub = Director::instance();
    DrawingStroke square =
        fixtures::strokeThrough({{0, -200}, {200, -200}, {200, 0}, {0, 0}, {0, -200}}, 0);
    square.setClosed(true);
    square.setFilled(true);
    square.setColor(QColor(40, 120, 200));
    square.strokeId = QStringLiteral("square");
    setUpLayers(*hub, {{{0, {drawnFigure({square})}}}});
    Commands::instance()->find(QStringLiteral("edit_tool"))->trigger();
    dragThrough({{100, -100}});
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});

    // The top right corner to below the bottom: the top edge now crosses the
    // bottom one, leaving a large lobe above it on the left and a small one
    // below it on the right.
    dragThrough({{200, -200}, {180, -100}, {150, 100}});
    const Figure& figure = currentKey().figures.front();
    const std::vector<DrawingStroke> strokes =
        drawingStrokesInWorld(figure, figure.segments.front(), hub->utilities);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes.front().strokeId, QStringLiteral("square"));
    QPolygonF outline;
    for (const ThickCubic& piece : strokes.front().cubics)
        outline << piece.p0;
    const QRectF bounds = outline.boundingRect();
    EXPECT_NEAR(bounds.left(), 0, 2);
    EXPECT_LT(bounds.right(), 150);
    EXPECT_NEAR(bounds.top(), -200, 2);
    EXPECT_NEAR(bounds.bottom(), 0, 2) << "the lobe below the bottom edge is gone";
    EXPECT_EQ(filledStrokeAt(figure, {150, 50}, 0, nullptr, hub->utilities), -1);
    EXPECT_NE(filledStrokeAt(figure, {30, -60}, 0, nullptr, hub->utilities), -1);
    window->moveToolPressed();
}

} // namespace
