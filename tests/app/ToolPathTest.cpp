#include "MainWindowFixture.h"
#include "TestEnvironment.h"
#include "canvas/CanvasTestSupport.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/IKTool.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/FigureFixtures.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"
#include "panels/TopBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

// The canvas tools as the user reaches them: each picked by its key, then
// dragged or clicked on the canvas, each gesture one undo step.
class ToolPath : public MainWindowTest {
protected:
    void mouse(QEvent::Type type, QPointF scenePoint, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Viewer* viewer = window->viewer();
        const QPointF at = viewer->screenToScenePoint(scenePoint);
        QMouseEvent event(type, at, viewer->mapToGlobal(at), Qt::LeftButton, held, modifiers);
        QCoreApplication::sendEvent(viewer, &event);
    }
    void dragOnCanvas(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    }
    void clickOnCanvas(QPointF at) { dragOnCanvas(at, at); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        keyClick(Qt::Key(key), modifiers);
    }
    Frame& currentKey() {
        Director* hub = Director::instance();
        return *keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    }
    std::size_t steps() { return Undo::instance()->undoEntries().size(); }
    // A figure on the current key: a chain of segments from the origin, each
    // ending at the next point.
    int addChain(QPointF origin, const std::vector<QPointF>& ends) {
        Director* hub = Director::instance();
        Figure figure;
        figure.id = hub->utilities->nextFigureId();
        figure.location = origin;
        QPointF from = origin;
        for (const QPointF& end : ends) {
            Segment segment;
            segment.id = int(figure.segments.size()) + 1;
            segment.parent = segment.id - 1 == 0 ? -1 : segment.id - 1;
            segment.setVector(end - from);
            segment.updateAngleAndLength();
            figure.segments.push_back(segment);
            from = end;
        }
        currentKey().figures.push_back(figure);
        hub->buildFigure(currentKey(), hub->currentLayer, figure.id);
        hub->redrawCanvasAndTimeline();
        return figure.id;
    }
    Figure& figure(int id) { return *currentKey().findFigure(id); }
    QPointF end(int figureId, int segmentId) {
        const Figure& f = figure(figureId);
        return Utilities::instance().segmentPosition(
            f, f.segments[std::size_t(f.segmentIndex(segmentId))]);
    }
    static bool near(QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-3; }
};

TEST_F(ToolPath, ToolsPickedByKeyDrawAndUndoOneStepEach) {
    window->takeFocus();
    Director* hub = Director::instance();
    const std::size_t figuresBefore = currentKey().figures.size();
    const std::size_t start = steps();

    key(Qt::Key_L);
    ASSERT_EQ(hub->tools().activeTool, ToolId::Line);
    dragOnCanvas({-300, -200}, {-220, -140});
    dragOnCanvas({-400, 100}, {-220, -60});
    const Figure& line = currentKey().figures.back();
    EXPECT_EQ(line.segments.size(), 2u) << "the second drag grows the first figure";
    EXPECT_EQ(steps(), start + 2);

    key(Qt::Key_U);
    ASSERT_EQ(hub->tools().activeTool, ToolId::Shape);
    Commands::instance()->find(QStringLiteral("shape_star"))->trigger();
    dragOnCanvas({0, -250}, {160, -90});
    EXPECT_EQ(steps(), start + 3);

    key(Qt::Key_P);
    ASSERT_EQ(hub->tools().activeTool, ToolId::Pen);
    for (const QPointF p : {QPointF(200, 50), QPointF(320, 60), QPointF(260, 170)})
        clickOnCanvas(p);
    clickOnCanvas({201, 51}); // the first node again closes the path
    EXPECT_EQ(steps(), start + 4);
    EXPECT_EQ(currentKey().figures.size(), figuresBefore + 3);

    // The IK tool drags a stick figure's hand; its arm follows.
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    const std::size_t withStick = steps();
    const Figure& stick = currentKey().figures.back();
    const int hand = stick.segmentIndex(9);
    ASSERT_GE(hand, 0);
    const QPointF handEnd =
        Utilities::instance().segmentPosition(stick, stick.segments[std::size_t(hand)]);
    key(Qt::Key_I);
    ASSERT_EQ(hub->tools().activeTool, ToolId::IK);
    dragOnCanvas(handEnd, handEnd + QPointF(20, -40));
    const Figure& posed = currentKey().figures.back();
    const QPointF moved =
        Utilities::instance().segmentPosition(posed, posed.segments[std::size_t(hand)]);
    EXPECT_LT(QLineF(moved, handEnd + QPointF(20, -40)).length(), 10.0) << "the hand follows";
    EXPECT_EQ(steps(), withStick + 1);

    QTest::qWait(200);
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("vexlora-tool-path.png")));

    const std::size_t made = steps() - start;
    for (std::size_t i = 0; i < made; ++i)
        key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(currentKey().figures.size(), figuresBefore);
}

// A drawn stroke is a figure of its own: the move tool drags it by its
// origin, and undo takes back the drag and then the stroke.
TEST_F(ToolPath, ADrawnStrokeMovedWithTheMoveToolUndoesInTwoSteps) {
    window->takeFocus();
    Director* hub = Director::instance();
    const std::size_t figuresBefore = currentKey().figures.size();
    const std::size_t start = steps();

    Commands::instance()->find(QStringLiteral("draw_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Draw);
    // A wave from left to right, as a hand draws it.
    mouse(QEvent::MouseButtonPress, {-200, 0}, Qt::LeftButton);
    for (int i = 1; i <= 20; ++i)
        mouse(QEvent::MouseMove, {-200 + 10.0 * i, 30 * std::sin(i / 3.0)}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {0, 30 * std::sin(20 / 3.0)}, Qt::NoButton);
    ASSERT_EQ(currentKey().figures.size(), figuresBefore + 1);
    EXPECT_EQ(steps(), start + 1);
    const int drawnId = currentKey().figures.back().id;
    const QPointF drawnAt = currentKey().figures.back().location;
    const auto drawnCentre = [](const Figure& figure) {
        return Utilities::instance().figureBoundingRect(figure, false).rectangle.center();
    };
    const QPointF centreBefore = drawnCentre(currentKey().figures.back());

    Commands::instance()->find(QStringLiteral("move_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Move);
    dragOnCanvas(drawnAt, drawnAt + QPointF(80, 120));
    const Figure* moved = currentKey().findFigure(drawnId);
    ASSERT_NE(moved, nullptr);
    const QPointF shift = drawnCentre(*moved) - centreBefore;
    EXPECT_NEAR(shift.x(), 80, 1.0);
    EXPECT_NEAR(shift.y(), 120, 1.0);
    EXPECT_EQ(steps(), start + 2);

    QTest::qWait(200);
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("vexlora-draw-move-path.png")));

    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(currentKey().findFigure(drawnId), nullptr);
    EXPECT_LT(QLineF(drawnCentre(*currentKey().findFigure(drawnId)), centreBefore).length(), 1e-6);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(currentKey().figures.size(), figuresBefore);
}

// A Ctrl-click makes a segment end the figure's temporary root; a Shift-drag
// of the origin then turns the figure half round about it. After the release
// the figure has its own root and segment ids again, the figure hanging on
// it still hangs on the same segment, and the whole drag is one undo step.
TEST_F(ToolPath, AShiftDragTurnsAboutTheTemporaryRootAndKeepsRootIdsAndAttachments) {
    window->takeFocus();
    Director* hub = Director::instance();
    const int chain = addChain({-180, 0}, {{-120, 0}, {-60, 0}, {0, 0}});
    const int hanging = addChain({-120, 0}, {{-120, 60}});
    figure(hanging).attachedFigure = chain;
    figure(hanging).attachedSegment = 1;
    const std::size_t start = steps();

    mouse(QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::NoButton, Qt::ControlModifier);
    ASSERT_EQ(figure(chain).tempRootSegmentId, 3);
    EXPECT_EQ(steps(), start) << "setting the root is no edit";

    // Over the top, half round the root.
    mouse(QEvent::MouseButtonPress, {-180, 0}, Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 1; i <= 6; ++i) {
        const double a = M_PI + i * M_PI / 6;
        mouse(QEvent::MouseMove, {180 * std::cos(a), 180 * std::sin(a)}, Qt::LeftButton,
              Qt::ShiftModifier);
    }
    mouse(QEvent::MouseButtonRelease, {180, 0}, Qt::NoButton, Qt::ShiftModifier);
    ASSERT_EQ(steps(), start + 1);
    const Figure& turned = figure(chain);
    ASSERT_EQ(turned.segments.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(turned.segments[std::size_t(i)].id, i + 1);
        EXPECT_EQ(turned.segments[std::size_t(i)].parent, i == 0 ? -1 : i);
    }
    EXPECT_EQ(turned.tempRootSegmentId, 3);
    EXPECT_TRUE(near(turned.location, {180, 0}));
    EXPECT_TRUE(near(end(chain, 3), {0, 0})) << "the root held";
    EXPECT_TRUE(near(end(chain, 1), {120, 0}));
    EXPECT_EQ(figure(hanging).attachedFigure, chain);
    EXPECT_EQ(figure(hanging).attachedSegment, 1);
    EXPECT_TRUE(near(figure(hanging).location, {120, 0})) << "it went along";
    EXPECT_TRUE(hub->modified);

    QTest::qWait(100);
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("vexlora-temporary-root-path.png")));

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(near(figure(chain).location, {-180, 0}));
    EXPECT_TRUE(near(figure(hanging).location, {-120, 0}));
    EXPECT_EQ(steps(), start);
}

// The IK tool drags a drawn arm by its hand: the drawings of the two limbs it
// turns go with them, and a drawing elsewhere on the figure, which does not
// end on its limb's end, stays as it was.
TEST_F(ToolPath, AnIkDragCarriesTheDrawingsOfTheLimbsItTurnsOnly) {
    window->takeFocus();
    Director* hub = Director::instance();
    hub->toolSettings().ikChainLength = 2;
    const int id = addChain({0, 0}, {{100, 0}, {200, 0}, {300, 0}});
    const auto draw = [&](int segmentId, const std::vector<QPointF>& points) {
        Figure& drawn = figure(id);
        Segment& segment = drawn.segments[std::size_t(drawn.segmentIndex(segmentId))];
        segment.drawingStrokes = {fixtures::strokeThrough(points, 6)};
        segment.setImageStart({0.0, 0.5});
        segment.setImageEnd({1.0, 0.5});
    };
    draw(1, {{0, 0}, {60, 30}});
    draw(2, {{100, 0}, {200, 0}});
    draw(3, {{200, 0}, {300, 0}});
    const std::vector<DrawingStroke> elsewhere = figure(id).segments[0].drawingStrokes;
    const std::size_t before = steps();

    key(Qt::Key_I);
    ASSERT_EQ(hub->tools().activeTool, ToolId::IK);
    dragOnCanvas({300, 0}, {240, 120});
    EXPECT_EQ(steps(), before + 1);
    EXPECT_LT(QLineF(end(id, 3), QPointF(240, 120)).length(), 5.0) << "the hand follows";
    const Figure& posed = figure(id);
    EXPECT_EQ(posed.segments[0].drawingStrokes, elsewhere);
    for (const int segmentId : {2, 3}) {
        const Segment& limb = posed.segments[std::size_t(posed.segmentIndex(segmentId))];
        ASSERT_EQ(limb.drawingStrokes.size(), 1u);
        EXPECT_TRUE(
            near(limb.drawingStrokes.front().cubics.front().p0, segmentBasePoint(posed, limb)))
            << segmentId;
        EXPECT_TRUE(near(limb.drawingStrokes.front().cubics.back().p3, end(id, segmentId)))
            << segmentId;
    }
    paintSettled(*window->viewer())
        .save(QDir(pictureFolder()).filePath(QStringLiteral("vexlora-ik-drawings.png")));
}

// With the IK tool, Shift+Alt turns the pressed segment alone, as with the
// move tool, instead of solving its chain: the segments above it stay and
// those below keep their angles. One undo step.
TEST_F(ToolPath, AShiftAltDragWithTheIkToolTurnsTheSegmentAlone) {
    window->takeFocus();
    Director* hub = Director::instance();
    const int chain = addChain({-150, 0}, {{-100, 0}, {-50, 0}, {0, 0}, {50, 0}});
    const std::size_t start = steps();
    key(Qt::Key_I);
    ASSERT_EQ(hub->tools().activeTool, ToolId::IK);

    dragOnCanvas({0, 0}, {-50, 50}, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_FALSE(hub->tools().ikTool->active);
    EXPECT_TRUE(near(end(chain, 2), {-50, 0})) << "the chain above stays";
    EXPECT_TRUE(near(end(chain, 3), {-50, 50})) << "the segment turned to the pointer";
    EXPECT_TRUE(near(end(chain, 4), {0, 50})) << "its child kept its angle";
    EXPECT_EQ(steps(), start + 1);
    EXPECT_TRUE(hub->modified);

    QTest::qWait(100);
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("vexlora-ik-solo-path.png")));

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(near(end(chain, 4), {50, 0}));
    EXPECT_EQ(steps(), start);
}

// A Ctrl whose release went to another window stays in the application's
// record of the keys held; a plain drag on the canvas is still a plain drag.
TEST_F(ToolPath, AStaleCtrlDoesNotTurnAPlainDragIntoACtrlPress) {
    window->takeFocus();
    const int moved = addChain({-100, -100}, {{-60, -100}});
    QTest::keyPress(window.get(), Qt::Key_Control, Qt::ControlModifier);
    const auto releaseCtrl =
        qScopeGuard([this] { QTest::keyRelease(window.get(), Qt::Key_Control, Qt::NoModifier); });
    ASSERT_TRUE(QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    const std::size_t start = steps();

    dragOnCanvas({-100, -100}, {-40, -60});
    EXPECT_TRUE(near(figure(moved).location, {-40, -60}));
    EXPECT_EQ(figure(moved).tempRootSegmentId, -1) << "no Ctrl-press";
    EXPECT_EQ(steps(), start + 1);
}

// The same stale Ctrl at a line's release: the line grows the selected
// figure instead of joining it to the figure under the pointer.
TEST_F(ToolPath, AStaleCtrlDoesNotJoinALineToTheFigureUnderIt) {
    window->takeFocus();
    Director* hub = Director::instance();
    const int target = addChain({-200, 0}, {{-140, 0}});
    key(Qt::Key_L);
    ASSERT_EQ(hub->tools().activeTool, ToolId::Line);
    dragOnCanvas({100, 100}, {160, 100});
    const int grown = hub->selection().selectedFigureIds.front();
    ASSERT_NE(grown, target);
    const std::size_t figures = currentKey().figures.size();
    QTest::keyPress(window.get(), Qt::Key_Control, Qt::ControlModifier);
    const auto releaseCtrl =
        qScopeGuard([this] { QTest::keyRelease(window.get(), Qt::Key_Control, Qt::NoModifier); });
    ASSERT_TRUE(QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));

    dragOnCanvas({100, 200}, {-140, 0});
    EXPECT_EQ(currentKey().figures.size(), figures) << "no join";
    EXPECT_EQ(figure(grown).segments.size(), 2u) << "the line grew the selected figure";
    EXPECT_EQ(figure(target).segments.size(), 1u);
}

// A tool picked by its key in the middle of a line's drag leaves no undo
// entry open: the drag that follows on a new key is its own step, and
// Ctrl+Z takes back exactly that drag.
TEST_F(ToolPath, AToolSwitchedByKeyMidDragLeavesTheNextEditItsOwnStep) {
    window->takeFocus();
    Director* hub = Director::instance();
    const int chain = addChain({-100, -100}, {{-60, -100}});
    key(Qt::Key_L);
    ASSERT_EQ(hub->tools().activeTool, ToolId::Line);
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {140, 120}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {180, 140}, Qt::LeftButton);
    key(Qt::Key_V);
    ASSERT_EQ(hub->tools().activeTool, ToolId::Move);
    mouse(QEvent::MouseButtonRelease, {180, 140}, Qt::NoButton);
    EXPECT_FALSE(Undo::instance()->isPending());

    const int first = hub->playback().currentKey;
    const std::size_t start = steps();
    key(Qt::Key_A);
    const int second = hub->playback().currentKey;
    ASSERT_NE(second, first);
    ASSERT_NE(currentKey().findFigure(chain), nullptr) << "the new key holds the figure";
    const QPointF before = figure(chain).location;
    dragOnCanvas({-100, -100}, {-100, -40});
    ASSERT_TRUE(near(figure(chain).location, before + QPointF(0, 60)));
    EXPECT_EQ(steps(), start + 2) << "the new key and the drag";
    EXPECT_FALSE(Undo::instance()->isPending());

    // Each key's own figure, wherever undo leaves the current key.
    const auto at = [hub, chain](int frame) {
        const Frame* key = keyAt(hub->layers, hub->currentLayer, frame);
        const Figure* found = key ? key->findFigure(chain) : nullptr;
        return found ? found->location : QPointF(1e9, 1e9);
    };
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(near(at(second), before)) << "the drag on the new key is taken back";
    EXPECT_TRUE(near(at(first), before));
    key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(near(at(second), before + QPointF(0, 60))) << "and redone";
    EXPECT_TRUE(near(at(first), before)) << "the first key keeps its figure";
}

// Alt+Ctrl on a segment end roots the figure there; dragged onto another
// figure's segment end and released with Alt+Ctrl, it joins that figure as a
// branch. Re-rooting, move and join are one undo step.
TEST_F(ToolPath, AnAltCtrlDragJoinsAFigureByTheRootItWasPressedAtAndUndoesInOneStep) {
    window->takeFocus();
    const int target = addChain({-200, 0}, {{-140, 0}, {-80, 0}});
    const int joined = addChain({100, 100}, {{120, 150}, {160, 120}});
    const std::size_t figures = currentKey().figures.size();
    const std::size_t start = steps();

    dragOnCanvas({160, 120}, {-80, 0}, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(currentKey().figures.size(), figures - 1);
    EXPECT_EQ(currentKey().findFigure(joined), nullptr);
    ASSERT_EQ(figure(target).segments.size(), 4u);
    EXPECT_EQ(steps(), start + 1);
    EXPECT_TRUE(Director::instance()->modified);
    // The pressed end became the joint: the rest of the figure hangs from it.
    const Figure& merged = figure(target);
    std::vector<QPointF> ends;
    for (const Segment& segment : merged.segments)
        ends.push_back(Utilities::instance().segmentPosition(merged, segment));
    const auto reaches = [&ends](QPointF p) {
        return std::any_of(ends.begin(), ends.end(), [p](QPointF e) { return near(e, p); });
    };
    EXPECT_TRUE(reaches({-120, 30}) && reaches({-140, -20})) << "the joined figure's ends, moved";

    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(currentKey().figures.size(), figures);
    ASSERT_NE(currentKey().findFigure(joined), nullptr);
    EXPECT_TRUE(near(figure(joined).location, {100, 100})) << "its own root again";
    EXPECT_TRUE(near(end(joined, 2), {160, 120}));
    EXPECT_EQ(figure(target).segments.size(), 2u);
}

// A stroke drawn with a stamp brush shows the dabs it will lay while it is
// drawn, and the first repaint after the release draws those same dabs from
// the cache instead of placing them again.
TEST_F(ToolPath, AStampStrokeKeepsThePreviewsDabs) {
    window->takeFocus();
    Director* hub = Director::instance();
    const std::size_t figuresBefore = currentKey().figures.size();
    key(Qt::Key_B);
    ASSERT_EQ(hub->tools().activeTool, ToolId::Draw);
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(0);
    const ToolColorSlot saved = slot;
    const auto restore = qScopeGuard([&] { slot = saved; });
    slot.brush = StrokeBrushSettings(100);
    slot.thickness = 8;

    Viewer* viewer = window->viewer();
    mouse(QEvent::MouseButtonPress, {-250, 150}, Qt::LeftButton);
    for (int i = 1; i <= 12; ++i)
        mouse(QEvent::MouseMove, {-250 + 15.0 * i, 150 + 20 * std::sin(i / 2.0)}, Qt::LeftButton);
    viewer->repaint();
    QTest::qWait(50);
    EXPECT_TRUE(viewer->liveStampMesh.hasDabs) << "the live stroke is drawn as dabs";
    mouse(QEvent::MouseButtonRelease, {-250 + 15.0 * 12, 150 + 20 * std::sin(6.0)}, Qt::NoButton);
    ASSERT_EQ(currentKey().figures.size(), figuresBefore + 1);

    const int figureId = currentKey().figures.back().id;
    FrameService& frames = hub->frames();
    const auto seeded =
        std::find_if(frames.strokeStampMeshes.begin(), frames.strokeStampMeshes.end(),
                     [&](const auto& entry) { return std::get<3>(entry.first) == figureId; });
    ASSERT_NE(seeded, frames.strokeStampMeshes.end());
    EXPECT_TRUE(seeded->second.hasDabs);
    const StrokeStampMeshKey at = seeded->first;
    const std::int64_t serial = seeded->second.serial;
    viewer->repaint();
    QTest::qWait(100);
    ASSERT_TRUE(frames.strokeStampMeshes.contains(at));
    EXPECT_EQ(frames.strokeStampMeshes.at(at).serial, serial)
        << "the repaint took the committed stroke's mesh";
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("vexlora-stamp-stroke.png")));

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(currentKey().figures.size(), figuresBefore);
}

} // namespace

TEST_F(ToolPath, DrawConnectedStrokesShareAFigureAndEscapeLeavesNothingPicked) {
    Director* hub = Director::instance();
    Commands::instance()->find(QStringLiteral("draw_tool"))->trigger();
    QAbstractButton* connected = nullptr;
    for (QAbstractButton* found : window->topBar()->findChildren<QAbstractButton*>())
        if (found->isVisible() && found->text() == QLatin1String("Draw Connected"))
            connected = found;
    ASSERT_TRUE(connected);
    QTest::mouseClick(connected, Qt::LeftButton);
    ASSERT_TRUE(hub->canvasInput().multiStrokeSession.isActive());
    const std::size_t figuresBefore = currentKey().figures.size();
    dragOnCanvas({-200, 0}, {-50, 40});
    dragOnCanvas({-200, 120}, {-50, 160});
    EXPECT_EQ(currentKey().figures.size(), figuresBefore + 1) << "both strokes in one figure";
    EXPECT_FALSE(hub->selection().selectedFigureIds.empty());

    key(Qt::Key_Escape);
    EXPECT_FALSE(hub->canvasInput().multiStrokeSession.isActive());
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_TRUE(hub->selection().selectedSegmentPairs.empty());
    EXPECT_EQ(hub->selection().selectedSegment, -1);
    // The next stroke starts a figure of its own.
    dragOnCanvas({100, 0}, {250, 40});
    EXPECT_EQ(currentKey().figures.size(), figuresBefore + 2);
}

TEST_F(ToolPath, EscapeLetsACtrlClickedStrokeGoSoTheNextStrokeIsNew) {
    Director* hub = Director::instance();
    Commands::instance()->find(QStringLiteral("draw_tool"))->trigger();
    const std::size_t figuresBefore = currentKey().figures.size();
    dragOnCanvas({-200, 0}, {-50, 0});
    ASSERT_EQ(currentKey().figures.size(), figuresBefore + 1);
    const int drawn = currentKey().figures.back().id;
    const auto strokeIds = [&] {
        QStringList ids;
        for (const Figure& figure : currentKey().figures)
            for (const Segment& segment : figure.segments)
                for (const DrawingStroke& stroke : segment.drawingStrokes)
                    ids << stroke.strokeId;
        return ids;
    };
    const QStringList first = strokeIds();
    const auto firstPoint = [&] {
        const Segment* drawing = currentKey().findFigure(drawn)->drawingTargetSegment(-1);
        return drawing->drawingStrokes.front().cubics.front().p0;
    };
    const QPointF before = firstPoint();

    mouse(QEvent::MouseButtonPress, {-125, 0}, Qt::LeftButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, {-125, 0}, Qt::NoButton, Qt::ControlModifier);
    ASSERT_EQ(hub->canvasInput().replaceTarget.figureId, drawn);
    key(Qt::Key_Escape);
    dragOnCanvas({100, 0}, {250, 0});
    EXPECT_EQ(currentKey().figures.size(), figuresBefore + 2) << "a stroke of its own";
    EXPECT_TRUE(strokeIds().contains(first.front())) << "the clicked stroke stays";

    // Without Esc the Ctrl-clicked stroke gives way to the next one.
    mouse(QEvent::MouseButtonPress, {-125, 0}, Qt::LeftButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, {-125, 0}, Qt::NoButton, Qt::ControlModifier);
    dragOnCanvas({-200, 120}, {-50, 120});
    EXPECT_EQ(currentKey().figures.size(), figuresBefore + 2);
    EXPECT_EQ(strokeIds().size(), 2);
    EXPECT_NE(firstPoint(), before) << "the clicked stroke took the new one's shape";
}
