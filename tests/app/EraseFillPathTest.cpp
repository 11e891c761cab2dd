#include "CanvasPathTest.h"
#include "TestEnvironment.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ToolColorSlot.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/FillRegions.h"
#include "model/Figure.h"
#include "panels/TopBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QColor firstPaint(200, 40, 40);

// A second fill of the first fill's paint, or of another.
struct SecondPaint {
    const char* name;
    QColor paint;
    std::size_t fills;
};
const SecondPaint secondPaints[] = {{"one paint", firstPaint, 1},
                                    {"another paint", QColor(40, 40, 200), 2}};

// The drawing tools as the user reaches them: a ring drawn, filled with the
// bucket and erased across, one undo step each.
class EraseFillPath : public CanvasPathTest {
protected:
    void key(int key) { QTest::keyClick(window.get(), Qt::Key(key)); }
    // A drag along the straight line, in steps of a twentieth.
    void dragLine(QPointF from, QPointF to) {
        std::vector<QPointF> points;
        for (int i = 0; i <= 20; ++i)
            points.push_back(from + (to - from) * (i / 20.0));
        dragThrough(points);
    }
    // Draw Connected turned on from the top bar.
    void drawConnected() {
        QAbstractButton* connected = nullptr;
        for (QAbstractButton* found : window->topBar()->findChildren<QAbstractButton*>())
            if (found->isVisible() && found->text() == QLatin1String("Draw Connected"))
                connected = found;
        ASSERT_TRUE(connected);
        if (!Director::instance()->canvasInput().multiStrokeSession.isActive())
            QTest::mouseClick(connected, Qt::LeftButton);
        ASSERT_TRUE(Director::instance()->canvasInput().multiStrokeSession.isActive());
    }
};

TEST_F(EraseFillPath, ARingIsDrawnFilledAndErasedAcross) {
    window->takeFocus();
    Director* hub = Director::instance();
    hub->toolSettings().eraserMode = 5;
    hub->toolSettings().eraserStabilization = 0;
    // The pieces the eraser leaves depend on the ring's width and brush.
    hub->toolSettings().toolColorSlot(DrawSlot) = ToolColorSlot();
    const std::size_t figuresBefore = currentKey().figures.size();
    const std::size_t start = steps();

    key(Qt::Key_B);
    ASSERT_EQ(hub->tools().activeTool, ToolId::Draw);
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
    ASSERT_EQ(hub->tools().activeTool, ToolId::Bucket);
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
    ASSERT_EQ(hub->tools().activeTool, ToolId::Eraser);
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
        drawingStrokesInWorld(*cut, cut->segments.front(), hub->utilities);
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
    hub->canvasInput().menus().setCanvasMenuRunner([&](QMenu& menu, QPoint) {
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
    hub->canvasInput().menus().setCanvasMenuRunner({});
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{ringId});
    EXPECT_TRUE(entries.contains(QStringLiteral("cut")));
    EXPECT_TRUE(entries.contains(QStringLiteral("delete")));
}

// A second bucket click on a fill that already shows the bucket's paint is
// taken and changes nothing: no stroke, no undo step, no modified mark.
TEST_F(EraseFillPath, ClickingAFillAgainWithItsOwnPaintChangesNothing) {
    window->takeFocus();
    Director* hub = Director::instance();
    ToolSettingsService& settings = hub->toolSettings();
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
    ASSERT_EQ(hub->tools().activeTool, ToolId::Bucket);
    dragThrough({{0, 0}});
    ASSERT_EQ(currentKey().figures.size(), figures + 1);
    const std::size_t filled = steps();
    const Frame before = currentKey();
    hub->modified = false;

    for (const QPointF at : {QPointF(0, 0), QPointF(60, -40)})
        dragThrough({at});
    EXPECT_EQ(steps(), filled) << "no undo step";
    EXPECT_FALSE(hub->modified);
    ASSERT_EQ(currentKey().figures.size(), before.figures.size()) << "no new figure";
    for (std::size_t i = 0; i < before.figures.size(); ++i)
        EXPECT_TRUE(currentKey().figures[i].segments == before.figures[i].segments) << i;

    // Another paint recolours the fill, as one step.
    settings.toolColorSlot(BucketSlot).fill.paint = GradientData::fromColor(QColor(40, 40, 200));
    dragThrough({{0, 0}});
    EXPECT_EQ(steps(), filled + 1);
    EXPECT_TRUE(hub->modified);
    EXPECT_EQ(currentKey().figures.size(), before.figures.size());
}

// Two cells drawn connected in hairlines and filled with the bucket inside
// that figure: fills of one paint that meet under the line between them
// become one stroke, another paint stays a stroke of its own, and undo brings back the
// fill the merge took in.
TEST_F(EraseFillPath, TouchingFillsOfOnePaintBecomeOneStroke) {
    window->takeFocus();
    Director* hub = Director::instance();
    ToolSettingsService& settings = hub->toolSettings();
    const auto restore = qScopeGuard(
        [&, slot = settings.toolColorSlot(BucketSlot), lines = settings.toolColorSlot(DrawSlot)] {
            settings.toolColorSlot(BucketSlot) = slot;
            settings.toolColorSlot(DrawSlot) = lines;
        });
    // Hairlines: the fills reach past the middle of the wall, under both sides.
    settings.toolColorSlot(DrawSlot) = ToolColorSlot();
    settings.toolColorSlot(DrawSlot).thickness = 2;
    for (const SecondPaint& c : secondPaints) {
        SCOPED_TRACE(c.name);
        hub->resetScene(1920, 1080);
        key(Qt::Key_B);
        drawConnected();
        if (HasFatalFailure())
            return;
        // A box of two cells with a shared wall.
        dragLine({-200, -100}, {200, -100});
        dragLine({200, -100}, {200, 100});
        dragLine({200, 100}, {-200, 100});
        dragLine({-200, 100}, {-200, -100});
        dragLine({0, -100}, {0, 100});
        ASSERT_EQ(currentKey().figures.size(), 1u) << "the lines share a figure";
        const int drawing = currentKey().figures.front().id;

        key(Qt::Key_G);
        ASSERT_EQ(hub->tools().activeTool, ToolId::Bucket);
        const auto fills = [&] {
            const Figure* figure = currentKey().findFigure(drawing);
            std::size_t count = 0;
            for (const Segment& segment : figure->segments)
                count += std::size_t(
                    std::count_if(segment.drawingStrokes.begin(), segment.drawingStrokes.end(),
                                  [](const DrawingStroke& s) { return s.filled; }));
            return count;
        };
        settings.toolColorSlot(BucketSlot).fill.paint = GradientData::fromColor(firstPaint);
        dragThrough({{-100, 0}});
        ASSERT_EQ(currentKey().figures.size(), 1u) << "the fill went into the drawing";
        ASSERT_EQ(fills(), 1u);
        const Frame before = currentKey();
        settings.toolColorSlot(BucketSlot).fill.paint = GradientData::fromColor(c.paint);
        dragThrough({{100, 0}});
        EXPECT_EQ(currentKey().figures.size(), 1u);
        EXPECT_EQ(fills(), c.fills);
        const Figure& filled = currentKey().figures.front();
        const auto fillAt = [&](QPointF at) {
            return filledStrokeAt(filled, at, 0, nullptr, hub->utilities);
        };
        EXPECT_NE(fillAt({100, 0}), -1);
        EXPECT_EQ(fillAt({-100, 0}) == fillAt({100, 0}), c.fills == 1)
            << "one stroke covers both cells";

        keyClick(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(currentKey().figures.size(), 1u);
        EXPECT_TRUE(currentKey().figures.front().segments == before.figures.front().segments)
            << "undo brings back the first fill as it was";
        key(Qt::Key_Escape);
    }
}

// The blob tool lays fills in its fill paint; in a drawing being built, a
// blob over another of the same paint becomes one fill with it, one of
// another paint stays apart, and undo brings back the first as it was.
TEST_F(EraseFillPath, BlobsOfOnePaintUniteInTheDrawingBeingBuilt) {
    window->takeFocus();
    Director* hub = Director::instance();
    ToolSettingsService& settings = hub->toolSettings();
    const auto restore = qScopeGuard(
        [&, slot = settings.toolColorSlot(BlobSlot)] { settings.toolColorSlot(BlobSlot) = slot; });
    settings.toolColorSlot(BlobSlot) = ToolColorSlot();
    settings.toolColorSlot(BlobSlot).thickness = 30;
    settings.toolColorSlot(BlobSlot).stabilization = 0;
    for (const SecondPaint& c : secondPaints) {
        SCOPED_TRACE(c.name);
        hub->resetScene(1920, 1080);
        Commands::instance()->find(QStringLiteral("blob_tool"))->trigger();
        ASSERT_EQ(hub->tools().activeTool, ToolId::Blob);
        drawConnected();
        if (HasFatalFailure())
            return;
        settings.toolColorSlot(BlobSlot).fill.paint = GradientData::fromColor(firstPaint);
        dragLine({-200, 0}, {0, 0});
        ASSERT_EQ(currentKey().figures.size(), 1u);
        const Figure& first = currentKey().figures.front();
        ASSERT_EQ(first.segments.front().drawingStrokes.size(), 1u);
        const DrawingStroke& fill = first.segments.front().drawingStrokes.front();
        EXPECT_TRUE(fill.filled && fill.closed);
        EXPECT_LE(fill.effectiveThickness(first.thickness), 1e-6) << "a fill without outline";
        EXPECT_EQ(fill.effectiveFillPaint(first).paint.firstColor(), firstPaint);
        const Frame before = currentKey();

        settings.toolColorSlot(BlobSlot).fill.paint = GradientData::fromColor(c.paint);
        dragLine({-100, -80}, {-100, 80});
        ASSERT_EQ(currentKey().figures.size(), 1u) << "the blob joined the drawing";
        EXPECT_EQ(currentKey().figures.front().segments.front().drawingStrokes.size(), c.fills);

        keyClick(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(currentKey().figures.size(), 1u);
        EXPECT_TRUE(currentKey().figures.front().segments == before.figures.front().segments);
        key(Qt::Key_Escape);
    }
}

} // namespace
