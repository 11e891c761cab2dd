/*
 * Sends made-up mouse and drop events to the main window's viewer and checks what they do to the
 * figure on the canvas: moving, turning, bending, selecting and undoing. Expected positions are
 * worked out in scene coordinates, turned into widget positions for the events, and then compared
 * with the figure's data in the current key. A test first puts a figure there, by dropping a
 * picture or triggering the new_zelk command, and the helpers then read the last figure of that
 * key. Since they read live data, values needed for a before-and-after check must be copied before
 * the drag.
 */
#include "MainWindowFixture.h"

#include "canvas/CanvasTestSupport.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// Holds the event and lookup helpers shared by the tests. Going by its use here,
// `screenToScenePoint` takes a scene point and gives the widget position to press at, so its
// result is what goes into `send` and `dragOnWidget`.
class MoveDrag : public MainWindowTest {
protected:
    // Delivers the event synchronously, so its effects can be checked as soon as this returns.
    // `buttons` is the state after the event: the left button for a press or move, none for a
    // release.
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers) {
        Viewer* viewer = window->viewer();
        QMouseEvent event(type, at, viewer->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QCoreApplication::sendEvent(viewer, &event);
    }

    // Looks the figure up afresh on each call, so it follows a change of key or a newly added
    // figure. It needs a key at the current position with at least one figure in it, as the
    // pointer is followed and `back()` called unchecked.
    const Figure& stickFigure() {
        Director* hub = Director::instance();
        const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
        return key->figures.back();
    }

    // Reads the first segment only, which is the whole picture for a dropped one; the tests assert
    // a segment count of 1 for that reason.
    QPointF farEnd() {
        return Utilities::instance().segmentPosition(stickFigure(), stickFigure().segments[0]);
    }

    // A 60 x 300 picture dropped at the scene's origin.
    void dropPicture(const QTemporaryDir& folder) {
        QImage picture(60, 300, QImage::Format_ARGB32);
        picture.fill(QColor(40, 160, 90));
        const QString path = folder.filePath(QStringLiteral("limb.png"));
        // A failed assertion here leaves only this helper, and the calling test goes on. The
        // caller owns the folder, so the file lasts until the test ends.
        ASSERT_TRUE(picture.save(path));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        Viewer* viewer = window->viewer();
        const QPointF at = viewer->screenToScenePoint(QPointF(0, 0));
        // The drop is preceded by an enter event, as in a real drag. Both events only point to
        // `mime`, which must therefore outlive them.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(viewer, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewer, &drop);
    }

    // A left drag on the canvas between two widget points.
    void dragOnWidget(QPointF from, QPointF to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::NoModifier);
        // Steps run from 1/8 of the way to the full distance, so a 120 pixel drag moves 15 pixels
        // at a time and the last move already lands on `to`, where the button is released.
        for (int step = 1; step <= 8; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 8.0, Qt::LeftButton,
                 Qt::NoModifier);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::NoModifier);
    }

    // Finds the segment by its id, 9, not by its position in the list. Callers first assert that
    // `segmentIndex(9)` is not negative, since a negative index cast to `size_t` would reach far
    // outside the list.
    const Segment& hand() {
        const Figure& figure = stickFigure();
        return figure.segments[std::size_t(figure.segmentIndex(9))];
    }
};

// A picture dropped on the canvas hangs from its root dot: a drag from the
// dot moves it, a drag from its far end turns it about the dot.
TEST_F(MoveDrag, ADroppedPictureMovesByItsRootDotAndTurnsByItsFarEnd) {
    const QTemporaryDir folder;
    dropPicture(folder);
    ASSERT_EQ(stickFigure().segments.size(), 1u);
    const auto drag = [&](QPointF from, QPointF to) {
        Viewer* viewer = window->viewer();
        dragOnWidget(viewer->screenToScenePoint(from), viewer->screenToScenePoint(to));
    };

    const QPointF root = stickFigure().location;
    const QPointF end = farEnd();
    drag(root, root + QPointF(200, 0));
    EXPECT_NEAR(QLineF(stickFigure().location, root + QPointF(200, 0)).length(), 0, 2);
    EXPECT_NEAR(QLineF(farEnd(), end + QPointF(200, 0)).length(), 0, 2);

    const QPointF moved = stickFigure().location;
    const QPointF hanging = farEnd();
    const double length = QLineF(moved, hanging).length();
    // A point level with the root and as far from it as the far end, so a pure turn can reach it
    // exactly. With the root at (200, 0) and the end at (200, 300), the length is 300 and the
    // target (500, 0).
    const QPointF aside = moved + QPointF(length, 0);
    drag(hanging, aside);
    EXPECT_NEAR(QLineF(stickFigure().location, moved).length(), 0, 1) << "the root dot stays";
    EXPECT_NEAR(QLineF(farEnd(), aside).length(), 0, 4) << "the picture turned to the side";
}

// The far end of a dropped picture is drawn as every joint is, and a press
// on what is drawn turns the picture; a press on its body just inside the
// dot moves the whole picture.
TEST_F(MoveDrag, APictureShowsItsFarEndDotAndAPressThereTurnsIt) {
    const QTemporaryDir folder;
    dropPicture(folder);
    ASSERT_EQ(stickFigure().segments.size(), 1u);
    Viewer* viewer = window->viewer();
    // Paints again on each call, so the dot found belongs to the picture's present place.
    const auto shownDot = [&] {
        return drawnJointDot(*viewer, paintSettled(*viewer),
                             viewer->screenToScenePoint(farEnd()));
    };

    const std::optional<QPointF> dot = shownDot();
    ASSERT_TRUE(dot) << "a dot marks the picture's far end";
    const QPointF root = stickFigure().location;
    const QPointF end = farEnd();
    const QPointF rootOnScreen = viewer->screenToScenePoint(root);
    // A vector one pixel long from the dot towards the root; 30 of them put the press on the body,
    // clear of the dot.
    const QPointF towardRoot = (rootOnScreen - *dot) / QLineF(*dot, rootOnScreen).length();
    const QPointF body = *dot + towardRoot * 30;
    dragOnWidget(body, body + QPointF(120, 0));
    // The drag is measured in widget pixels and the figure in scene units: at a zoom of 2, 120
    // pixels are 60 units.
    const QPointF shift = QPointF(120, 0) / viewer->frameView.zoom;
    EXPECT_NEAR(QLineF(stickFigure().location, root + shift).length(), 0, 2)
        << "a press on the body moves the picture";
    EXPECT_NEAR(QLineF(farEnd(), end + shift).length(), 0, 2) << "without turning it";

    const std::optional<QPointF> moved = shownDot();
    ASSERT_TRUE(moved) << "the dot follows the picture";
    const QPointF pivot = viewer->screenToScenePoint(stickFigure().location);
    const QPointF aside = pivot + QPointF(QLineF(pivot, *moved).length(), 0);
    dragOnWidget(*moved, aside);
    EXPECT_NEAR(QLineF(stickFigure().location, root + shift).length(), 0, 1)
        << "the root dot stays";
    EXPECT_NEAR(farEnd().y(), stickFigure().location.y(), 4 / viewer->frameView.zoom)
        << "the picture turned to the side";
}

// With the middle dots shown (the default), a picture shows no bend dot
// under the move tool, so a press at its centre moves it rather than bending
// it; a limb's bend dot, which is drawn, still bends the limb.
TEST_F(MoveDrag, APressAtAPicturesCentreMovesItAndALimbsBendDotBendsIt) {
    Director* hub = Director::instance();
    ASSERT_TRUE(hub->display().drawMiddleDots);
    const QTemporaryDir folder;
    dropPicture(folder);
    ASSERT_EQ(stickFigure().segments.size(), 1u);
    Viewer* viewer = window->viewer();
    paintSettled(*viewer);
    const QPointF root = stickFigure().location;
    const QPointF end = farEnd();
    const QPointF centre = viewer->screenToScenePoint((root + end) / 2);
    dragOnWidget(centre, centre + QPointF(120, 0));
    const QPointF shift = QPointF(120, 0) / viewer->frameView.zoom;
    EXPECT_NEAR(QLineF(stickFigure().location, root + shift).length(), 0, 2)
        << "a press at the picture's centre moves it";
    EXPECT_NEAR(QLineF(farEnd(), end + shift).length(), 0, 2);
    EXPECT_EQ(stickFigure().segments[0].curve, 0.0) << "without bending it";

    // The new figure goes to the end of the key's list, so `stickFigure()` now means it and no
    // longer the picture.
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    const Figure& figure = stickFigure();
    const auto longest =
        std::max_element(figure.segments.begin(), figure.segments.end(),
                         [](const Segment& a, const Segment& b) { return a.length < b.length; });
    // Keeps the id rather than the iterator, and the lambda below looks the segment up again each
    // time, so nothing depends on the list staying in place during the drag.
    const int limb = longest->id;
    const auto segment = [&]() -> const Segment& {
        return stickFigure().segments[std::size_t(stickFigure().segmentIndex(limb))];
    };
    // Only on a straight limb is the bend dot's place simply halfway between its two ends, as
    // computed below.
    ASSERT_EQ(segment().curve, 0.0);
    const QPointF start = segmentBasePoint(stickFigure(), segment());
    const QPointF tip = Utilities::instance().segmentPosition(stickFigure(), segment());
    const QPointF tipOnScreen = viewer->screenToScenePoint(tip);
    send(QEvent::MouseButtonPress, tipOnScreen, Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, tipOnScreen, Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(hub->selection().selectedSegment, limb);
    paintSettled(*viewer);
    const QPointF middle = viewer->screenToScenePoint((start + tip) / 2);
    // The limb's direction turned a quarter and scaled to length 1: for a limb running (0, 100) it
    // is (-1, 0). Dragging along it pulls the middle straight away from the limb.
    const QPointF across =
        QPointF(-(tip - start).y(), (tip - start).x()) / QLineF(start, tip).length();
    dragOnWidget(middle, middle + across * 30);
    EXPECT_NE(segment().curve, 0.0) << "a press on the limb's bend dot bends it";
    EXPECT_NEAR(
        QLineF(Utilities::instance().segmentPosition(stickFigure(), segment()), tip).length(), 0, 1)
        << "its end stays";
}

// The path a user takes: a new stick figure, a click on its hand's end dot,
// then a Ctrl+Alt+Shift drag that turns the hand in 15 degree steps as one
// undo step.
TEST_F(MoveDrag, CtrlAltShiftDragTurnsASegmentInFifteenDegreeSteps) {
    Director* hub = Director::instance();
    QAction* newStickFigure = Commands::instance()->find(QStringLiteral("new_zelk"));
    ASSERT_TRUE(newStickFigure);
    EXPECT_EQ(newStickFigure->text(), QStringLiteral("New Stick Figure"));
    newStickFigure->trigger();
    ASSERT_GE(stickFigure().segmentIndex(9), 0);
    // A copy, as `hand()` returns a reference into the live figure that the drag changes.
    const Segment before = hand();
    const QPointF start = segmentBasePoint(stickFigure(), hand());
    const QPointF end = Utilities::instance().segmentPosition(stickFigure(), hand());
    Viewer* viewer = window->viewer();
    const QPointF onScreen = viewer->screenToScenePoint(end);
    send(QEvent::MouseButtonPress, onScreen, Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, onScreen, Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(hub->selection().selectedSegment, 9);
    // Counted after the selecting click, so only the drag can add to it.
    const std::size_t steps = Undo::instance()->undoEntries().size();

    const Qt::KeyboardModifiers snap = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    send(QEvent::MouseButtonPress, onScreen, Qt::LeftButton, snap);
    // Round the hand's start by a third of a turn, a few pixels at a time.
    const double reach = QLineF(start, end).length();
    const double from = std::atan2(end.y() - start.y(), end.x() - start.x());
    QPointF last = onScreen;
    // Twelve moves of 0.1 radian, about 5.7 degrees each, are finer than the 15 degree step, so
    // the pointer mostly lies between steps and the hand must snap.
    for (int i = 1; i <= 12; ++i) {
        const double a = from + i * 0.1;
        const QPointF scene = start + reach * QPointF(std::cos(a), std::sin(a));
        last = viewer->screenToScenePoint(scene);
        send(QEvent::MouseMove, last, Qt::LeftButton, snap);
        const double angle = std::atan2(hand().dy, hand().dx);
        // The divisor is 15 degrees in radians, so a snapped angle gives a whole number: 45
        // degrees, or 0.7854, gives 3.
        const double steps15 = angle / 0.26179939;
        EXPECT_NEAR(steps15, std::round(steps15), 1e-6) << "move " << i;
    }
    send(QEvent::MouseButtonRelease, last, Qt::NoButton, snap);
    // `remainder` folds the difference into half a turn either way, so crossing from pi to -pi
    // doesn't pass for a large turn: angles of -3.1 and 3.0 differ by about 0.18, not 6.1.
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
    Director* hub = Director::instance();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    ASSERT_GE(stickFigure().segmentIndex(9), 0);
    // `parent` holds a segment id, so it goes through `segmentIndex` before it can index the list.
    const int arm = hand().parent;
    ASSERT_GE(arm, 0);
    const Segment& armSegment =
        stickFigure().segments[std::size_t(stickFigure().segmentIndex(arm))];
    const QPointF onScreen = window->viewer()->screenToScenePoint(
        Utilities::instance().segmentPosition(stickFigure(), armSegment));
    send(QEvent::MouseButtonPress, onScreen, Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, onScreen, Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(hub->selection().selectedSegment, arm);
    // Qt reports the second press of a double-click as this event in place of a press, so the full
    // order is press, release, double-click, release.
    send(QEvent::MouseButtonDblClick, onScreen, Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, onScreen, Qt::NoButton, Qt::NoModifier);
    const auto& pairs = hub->selection().selectedSegmentPairs;
    const int figureId = stickFigure().id;
    ASSERT_FALSE(pairs.empty());
    // Pairs are figure id, then segment id. The double-clicked segment must come first; the hand
    // may stand anywhere in the list.
    EXPECT_EQ(pairs.front(), std::make_pair(figureId, arm));
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(figureId, 9)), pairs.end());
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
}

} // namespace
