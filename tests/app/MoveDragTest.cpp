#include "MainWindowFixture.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"

#include <QAction>
#include <QMouseEvent>

#include <cmath>

namespace {

class MoveDrag : public MainWindowTest {
protected:
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers) {
        Viewer* viewer = window->viewer();
        QMouseEvent event(type, at, viewer->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QCoreApplication::sendEvent(viewer, &event);
    }

    const Figure& stickFigure() {
        Director* director = Director::instance();
        const Frame* key =
            keyAt(director->layers, director->currentLayer, director->playback().currentKey);
        return key->figures.back();
    }

    const Segment& hand() {
        const Figure& figure = stickFigure();
        return figure.segments[std::size_t(figure.segmentIndex(9))];
    }
};

// The path a user takes: a new stick figure, a click on its hand's end dot,
// then a Ctrl+Alt+Shift drag that turns the hand in 15 degree steps as one
// undo step.
TEST_F(MoveDrag, CtrlAltShiftDragTurnsASegmentInFifteenDegreeSteps) {
    Director* director = Director::instance();
    QAction* newStickFigure = Commands::instance()->find(QStringLiteral("new_zelk"));
    ASSERT_TRUE(newStickFigure);
    EXPECT_EQ(newStickFigure->text(), QStringLiteral("New Stick Figure"));
    newStickFigure->trigger();
    ASSERT_GE(stickFigure().segmentIndex(9), 0);
    const Segment before = hand();
    const QPointF start = segmentBasePoint(stickFigure(), hand());
    const QPointF end = Utilities::instance().segmentPosition(stickFigure(), hand());
    Viewer* viewer = window->viewer();
    const QPointF onScreen = viewer->screenToScenePoint(end);
    send(QEvent::MouseButtonPress, onScreen, Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, onScreen, Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(director->selection().selectedSegment, 9);
    const std::size_t steps = Undo::instance()->undoEntries().size();

    const Qt::KeyboardModifiers snap = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    send(QEvent::MouseButtonPress, onScreen, Qt::LeftButton, snap);
    // Round the hand's start by a third of a turn, a few pixels at a time.
    const double reach = QLineF(start, end).length();
    const double from = std::atan2(end.y() - start.y(), end.x() - start.x());
    QPointF last = onScreen;
    for (int i = 1; i <= 12; ++i) {
        const double a = from + i * 0.1;
        const QPointF scene = start + reach * QPointF(std::cos(a), std::sin(a));
        last = viewer->screenToScenePoint(scene);
        send(QEvent::MouseMove, last, Qt::LeftButton, snap);
        const double angle = std::atan2(hand().dy, hand().dx);
        const double steps15 = angle / 0.26179939;
        EXPECT_NEAR(steps15, std::round(steps15), 1e-6) << "move " << i;
    }
    send(QEvent::MouseButtonRelease, last, Qt::NoButton, snap);
    EXPECT_GT(std::abs(std::remainder(std::atan2(hand().dy, hand().dx) - before.angle, 2 * M_PI)),
              0.5)
        << "the hand turned";
    EXPECT_NEAR(hand().length, before.length, 1e-6);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1) << "one step for the drag";

    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(hand().dx, before.dx, 1e-9);
    EXPECT_NEAR(hand().dy, before.dy, 1e-9);
}

// A double-click on the arm's end dot selects the arm with the hand below it.
TEST_F(MoveDrag, ADoubleClickSelectsASegmentWithItsBranch) {
    Director* director = Director::instance();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    ASSERT_GE(stickFigure().segmentIndex(9), 0);
    const int arm = hand().parent;
    ASSERT_GE(arm, 0);
    const Segment& armSegment =
        stickFigure().segments[std::size_t(stickFigure().segmentIndex(arm))];
    const QPointF onScreen = window->viewer()->screenToScenePoint(
        Utilities::instance().segmentPosition(stickFigure(), armSegment));
    send(QEvent::MouseButtonPress, onScreen, Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, onScreen, Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(director->selection().selectedSegment, arm);
    send(QEvent::MouseButtonDblClick, onScreen, Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, onScreen, Qt::NoButton, Qt::NoModifier);
    const auto& pairs = director->selection().selectedSegmentPairs;
    const int figureId = stickFigure().id;
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.front(), std::make_pair(figureId, arm));
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(figureId, 9)), pairs.end());
    EXPECT_TRUE(director->selection().selectedFigureIds.empty());
}

// A Ctrl-click makes the foot the temporary root; a Shift-drag of the hip
// then turns the figure a quarter round about the foot, and the release
// leaves the figure rooted at its hip with its own segment ids, as one undo
// step.
TEST_F(MoveDrag, AShiftDragTurnsTheFigureAboutItsTemporaryRoot) {
    Director* director = Director::instance();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    const Figure before = stickFigure();
    ASSERT_GE(before.segmentIndex(4), 0);
    Utilities& shapes = Utilities::instance();
    const QPointF foot = shapes.segmentPosition(before, before.segments[3]);
    Viewer* viewer = window->viewer();
    const QPointF footOnScreen = viewer->screenToScenePoint(foot);
    send(QEvent::MouseButtonPress, footOnScreen, Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, footOnScreen, Qt::NoButton, Qt::ControlModifier);
    ASSERT_EQ(stickFigure().tempRootSegmentId, 4);
    const std::size_t steps = Undo::instance()->undoEntries().size();

    const QPointF hip = before.location;
    const double reach = QLineF(foot, hip).length();
    const double from = std::atan2(hip.y() - foot.y(), hip.x() - foot.x());
    send(QEvent::MouseButtonPress, viewer->screenToScenePoint(hip), Qt::LeftButton,
         Qt::ShiftModifier);
    QPointF last;
    for (int i = 1; i <= 10; ++i) {
        const double a = from + i * M_PI / 20;
        last = viewer->screenToScenePoint(foot + reach * QPointF(std::cos(a), std::sin(a)));
        send(QEvent::MouseMove, last, Qt::LeftButton, Qt::ShiftModifier);
    }
    send(QEvent::MouseButtonRelease, last, Qt::NoButton, Qt::ShiftModifier);

    const Figure& turned = stickFigure();
    ASSERT_EQ(turned.segments.size(), before.segments.size());
    for (std::size_t i = 0; i < before.segments.size(); ++i) {
        EXPECT_EQ(turned.segments[i].id, before.segments[i].id);
        EXPECT_EQ(turned.segments[i].parent, before.segments[i].parent);
    }
    EXPECT_EQ(turned.tempRootSegmentId, 4);
    const QPointF pivot = shapes.segmentPosition(turned, turned.segments[3]);
    EXPECT_NEAR(pivot.x(), foot.x(), 0.5);
    EXPECT_NEAR(pivot.y(), foot.y(), 0.5);
    const QPointF quarter = foot + reach * QPointF(std::cos(from + M_PI / 2),
                                                   std::sin(from + M_PI / 2));
    EXPECT_NEAR(turned.location.x(), quarter.x(), 1.0);
    EXPECT_NEAR(turned.location.y(), quarter.y(), 1.0);
    EXPECT_TRUE(director->canvasInput().tempRootedFigures.empty());
    EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1) << "one step for the drag";

    window->takeFocus();
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stickFigure().location, hip);
    window->grab().save(QStringLiteral("/tmp/temporary-root-turn.png"));
}

// With the dots shown, dragging the forearm's bend dot bends it; a second
// stick figure dragged by its hip onto the first one's hand with Alt and Ctrl
// held at the release becomes a branch of it. Each is one undo step.
TEST_F(MoveDrag, ABendDotDragBendsAndAnAltCtrlReleaseJoins) {
    Director* director = Director::instance();
    QAction* newStickFigure = Commands::instance()->find(QStringLiteral("new_zelk"));
    newStickFigure->trigger();
    ASSERT_TRUE(director->display().drawMiddleDots);
    Utilities& shapes = Utilities::instance();
    Viewer* viewer = window->viewer();
    const QPointF dot = (segmentBasePoint(stickFigure(), hand()) +
                         shapes.segmentPosition(stickFigure(), hand())) /
                        2;
    const QPointF across = dot + QPointF(-hand().dy, hand().dx) / hand().length * 15;
    std::size_t steps = Undo::instance()->undoEntries().size();
    send(QEvent::MouseButtonPress, viewer->screenToScenePoint(dot), Qt::LeftButton,
         Qt::NoModifier);
    send(QEvent::MouseMove, viewer->screenToScenePoint((dot + across) / 2), Qt::LeftButton,
         Qt::NoModifier);
    send(QEvent::MouseMove, viewer->screenToScenePoint(across), Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, viewer->screenToScenePoint(across), Qt::NoButton,
         Qt::NoModifier);
    EXPECT_NE(hand().curve, 0.0);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), ++steps);
    window->grab().save(QStringLiteral("/tmp/bend-dot-drag.png"));

    const Figure first = stickFigure();
    const QPointF handEnd = shapes.segmentPosition(first, hand());
    newStickFigure->trigger();
    ++steps;
    const Frame* key =
        keyAt(director->layers, director->currentLayer, director->playback().currentKey);
    ASSERT_EQ(key->figures.size(), 2u);
    const QPointF hip = stickFigure().location;
    const QPointF aside = hip + QPointF(60, 140);
    const Qt::KeyboardModifiers connect = Qt::ControlModifier | Qt::AltModifier;
    send(QEvent::MouseButtonPress, viewer->screenToScenePoint(hip), Qt::LeftButton, connect);
    send(QEvent::MouseMove, viewer->screenToScenePoint(aside), Qt::LeftButton, connect);
    send(QEvent::MouseMove, viewer->screenToScenePoint(handEnd), Qt::LeftButton, connect);
    send(QEvent::MouseButtonRelease, viewer->screenToScenePoint(handEnd), Qt::NoButton, connect);
    ASSERT_EQ(key->figures.size(), 1u);
    EXPECT_EQ(key->figures.front().id, first.id);
    EXPECT_GT(key->figures.front().segments.size(), first.segments.size());
    EXPECT_EQ(Undo::instance()->undoEntries().size(), ++steps);
    EXPECT_TRUE(director->modified);
    window->grab().save(QStringLiteral("/tmp/alt-ctrl-join.png"));

    window->takeFocus();
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(key->figures.size(), 2u);
}

} // namespace
