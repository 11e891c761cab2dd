#include "CanvasPathTest.h"
#include "TestEnvironment.h"

#include "canvas/Viewer.h"
#include "core/ToolColorSlot.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingAnchors.h"
#include "model/Figure.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The drawing tools as the user reaches them: a ring drawn, filled with the
// bucket and erased across, one undo step each.
class EraseFillPath : public CanvasPathTest {
protected:
    void key(int key) { QTest::keyClick(window.get(), Qt::Key(key)); }
};

TEST_F(EraseFillPath, ARingIsDrawnFilledAndErasedAcross) {
    window->takeFocus();
    Director* director = Director::instance();
    director->toolSettings().eraserMode = 5;
    director->toolSettings().eraserStabilization = 0;
    // The pieces the eraser leaves depend on the ring's width and brush.
    director->toolSettings().toolColorSlot(DrawSlot) = ToolColorSlot();
    const std::size_t figuresBefore = currentKey().figures.size();
    const std::size_t start = steps();

    key(Qt::Key_B);
    ASSERT_EQ(director->tools().activeTool, 4);
    std::vector<QPointF> ring;
    for (int i = 0; i <= 48; ++i) {
        const double a = 2 * std::numbers::pi * i / 48;
        ring.emplace_back(150 * std::cos(a), 150 * std::sin(a));
    }
    ring.push_back(ring[1]); // a little past the start, as a hand closes a ring
    dragThrough(ring);
    ASSERT_EQ(currentKey().figures.size(), figuresBefore + 1);
    const int ringId = currentKey().figures.back().id;

    key(Qt::Key_G);
    ASSERT_EQ(director->tools().activeTool, 11);
    dragThrough({{0, 0}});
    ASSERT_EQ(currentKey().figures.size(), figuresBefore + 2);
    const Figure& fill = currentKey().figures[currentKey().figures.size() - 2];
    ASSERT_FALSE(fill.segments.empty());
    ASSERT_FALSE(fill.segments.front().drawingStrokes.empty());
    EXPECT_TRUE(fill.segments.front().drawingStrokes.front().filled);
    EXPECT_EQ(currentKey().figures.back().id, ringId) << "the fill lies below the ring";
    EXPECT_EQ(steps(), start + 2);
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("erase-fill-path-filled.png")));

    key(Qt::Key_E);
    ASSERT_EQ(director->tools().activeTool, 12);
    std::vector<QPointF> across;
    for (int x = -220; x <= 220; x += 10)
        across.emplace_back(x, 0);
    dragThrough(across);
    EXPECT_EQ(steps(), start + 3) << "one eraser stroke, one undo step";
    const Figure* cut = currentKey().findFigure(ringId);
    ASSERT_NE(cut, nullptr);
    // Two halves from side to side, and the bit drawn past the start, which
    // lies beyond the eraser's band.
    const std::vector<DrawingStroke> pieces =
        drawingStrokesInWorld(*cut, cut->segments.front(), director->utilities);
    EXPECT_EQ(pieces.size(), 3u);
    const auto halves = std::count_if(pieces.begin(), pieces.end(), [](const DrawingStroke& s) {
        return std::abs(s.cubics.back().p3.x() - s.cubics.front().p0.x()) > 250;
    });
    EXPECT_EQ(halves, 2) << "the ring is cut in two";
    const Figure& erasedFill = currentKey().figures[currentKey().figures.size() - 2];
    EXPECT_EQ(erasedFill.segments.front().drawingStrokes.size(), 2u)
        << "the fill is cut in two halves";
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("erase-fill-path-erased.png")));

    Undo::instance()->undoIt();
    EXPECT_EQ(currentKey().findFigure(ringId)->segments.front().drawingStrokes.size(), 1u);

    // A right click on the ring selects it and lists the figure's actions.
    key(Qt::Key_V);
    QStringList entries;
    director->canvasInput().setCanvasMenuRunner([&](QMenu& menu, QPoint) {
        for (const QAction* action : menu.actions())
            if (!action->isSeparator())
                entries << action->objectName();
    });
    Viewer* viewer = window->viewer();
    const QPointF onRing = viewer->screenToScenePoint({150, 0});
    QMouseEvent press(QEvent::MouseButtonPress, onRing, viewer->mapToGlobal(onRing),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewer, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, onRing, viewer->mapToGlobal(onRing),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewer, &release);
    director->canvasInput().setCanvasMenuRunner({});
    EXPECT_EQ(director->selection().selectedFigureIds, std::vector<int>{ringId});
    EXPECT_TRUE(entries.contains(QStringLiteral("cut")));
    EXPECT_TRUE(entries.contains(QStringLiteral("delete")));
}

// A second bucket click on a fill that already shows the bucket's paint is
// taken and changes nothing: no stroke, no undo step, no modified mark.
TEST_F(EraseFillPath, ClickingAFillAgainWithItsOwnPaintChangesNothing) {
    window->takeFocus();
    Director* director = Director::instance();
    ToolSettingsService& settings = director->toolSettings();
    const auto restore = qScopeGuard([&, paint = settings.toolColorSlot(BucketSlot).fill] {
        settings.toolColorSlot(BucketSlot).fill = paint;
    });
    settings.toolColorSlot(BucketSlot).fill.paint = GradientData::fromColor(QColor(200, 40, 40));
    key(Qt::Key_B);
    std::vector<QPointF> ring;
    for (int i = 0; i <= 48; ++i) {
        const double a = 2 * std::numbers::pi * i / 48;
        ring.emplace_back(150 * std::cos(a), 150 * std::sin(a));
    }
    dragThrough(ring);
    const std::size_t figures = currentKey().figures.size();
    key(Qt::Key_G);
    ASSERT_EQ(director->tools().activeTool, 11);
    dragThrough({{0, 0}});
    ASSERT_EQ(currentKey().figures.size(), figures + 1);
    const std::size_t filled = steps();
    const Frame before = currentKey();
    director->modified = false;

    for (const QPointF at : {QPointF(0, 0), QPointF(60, -40)})
        dragThrough({at});
    EXPECT_EQ(steps(), filled) << "no undo step";
    EXPECT_FALSE(director->modified);
    ASSERT_EQ(currentKey().figures.size(), before.figures.size()) << "no new figure";
    for (std::size_t i = 0; i < before.figures.size(); ++i)
        EXPECT_TRUE(currentKey().figures[i].segments == before.figures[i].segments) << i;

    // Another paint recolours the fill, as one step.
    settings.toolColorSlot(BucketSlot).fill.paint = GradientData::fromColor(QColor(40, 40, 200));
    dragThrough({{0, 0}});
    EXPECT_EQ(steps(), filled + 1);
    EXPECT_TRUE(director->modified);
    EXPECT_EQ(currentKey().figures.size(), before.figures.size());
}

} // namespace
