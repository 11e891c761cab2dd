/*
 * Sends the main window key, mouse and tablet events and checks who gets them: the tools, the
 * focused widget, the Stop Motion commands, the camera or the motion keys. The fixture swaps the
 * window's clock for a number that the tests advance, so a long hold needs no waiting. Where a key
 * must not run a command, a signal spy on that command's action has to stay at 0. The last test
 * needs no main window and calls the throttle filter directly.
 */
#include "CommandLookup.h"
#include "FocusWait.h"

#include "MainWindowFixture.h"
#include "app/KeyRouting.h"
#include "app/TabletThrottleFilter.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ToolService.h"
#include "core/frames/PlaybackService.h"
#include "devices/DslrCamera.h"
#include "motion/MotionKeys.h"
#include "motion/MotionService.h"
#include "project/ProjectFileService.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionSession.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabletEvent>
#include <QTemporaryDir>

#include <functional>

namespace {

// The window with a clock the test moves by hand.
class KeyRoutingTest : public MainWindowTest {
protected:
    void SetUp() override {
        // The base class goes first, as the window must exist before its clock can be replaced.
        MainWindowTest::SetUp();
        // The function reads the member on each call, so adding to it is all it takes to let time
        // pass.
        window->setMonotonicClock([this] { return now; });
    }

    void TearDown() override {
        // Stop Motion is left while the project still has its saved path, and before the base
        // class tears down. The path sits in a shared instance, so it would otherwise carry over
        // to the next test.
        window->setWorkspaceMode(0);
        Director::instance()->projectFiles().projectPath = QStringLiteral("Untitled");
        MainWindowTest::TearDown();
    }

public:
    // Stop Motion opens on saved projects only.
    void enterStopMotion() {
        // Only the path is set and no project file is written here: a path other than Untitled is
        // enough for the mode to open.
        Director::instance()->projectFiles().projectPath =
            projectFolder.filePath(QStringLiteral("shoot.vxproj"));
        window->setWorkspaceMode(1);
        // The mode is read back because the window may refuse the change.
        ASSERT_EQ(window->workspaceMode(), 1);
    }

    // A widget of the test's on top of the central area, with the focus.
    template <typename W> W* focusedWidget() {
        // The central widget is the parent, so the widget lies over the canvas. The tests delete
        // it themselves, or it would keep covering that corner until the window goes.
        auto* widget = new W(window->centralWidget());
        widget->setGeometry(10, 10, 200, 30);
        widget->show();
        EXPECT_TRUE(focusAndWait(widget));
        return widget;
    }

    // In milliseconds; it moves only when a test adds to it.
    qint64 now = 1000;
    QTemporaryDir projectFolder;
};

// ---- Temporary pan
// -------------------------------------------------------------------------------

TEST_F(KeyRoutingTest, HeldPanKeyFollowsTheClock) {
    Director* hub = Director::instance();
    struct Case {
        const char* name;
        qint64 heldMs;
        // 8 is the pan tool and 4 the draw tool that each case starts from.
        int toolAfterRelease;
    };
    // A tap keeps the pan tool as the shortcut would; a hold of 250 ms or
    // more goes back to the tool before.
    const Case cases[] = {{"tap", 100, 8}, {"just short", 249, 8}, {"hold", 250, 4}};
    for (const Case& c : cases) {
        // Picked again for each case, since a tap leaves the pan tool active.
        command("draw_tool")->trigger();
        QTest::keyPress(window.get(), Qt::Key_Z);
        now += c.heldMs;
        QTest::keyRelease(window.get(), Qt::Key_Z);
        EXPECT_EQ(hub->tools().activeTool, c.toolAfterRelease) << c.name;
        // The temporary state ends with the release in every case, even where the pan tool stays.
        EXPECT_FALSE(window->temporaryPanActive()) << c.name;
    }
}

TEST_F(KeyRoutingTest, AutoRepeatNeitherRestartsTheHoldNorForgetsTheTool) {
    Director* hub = Director::instance();
    command("edit_tool")->trigger();
    QTest::keyPress(window.get(), Qt::Key_Z);
    for (int i = 0; i < 5; ++i) {
        now += 60;
        // Built by hand to set the last argument, which marks the press as an auto-repeat.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"), true);
        QApplication::sendEvent(window.get(), &repeat);
    }
    // The repeats must not take the pan tool itself for the tool to go back to.
    EXPECT_EQ(hub->tools().activeTool, ToolId::Pan);
    QTest::keyRelease(window.get(), Qt::Key_Z);
    // Five repeats of 60 ms make 300, past the limit of 250. Had each repeat restarted the hold,
    // the release would come 0 ms after the last one, count as a tap and leave the pan tool on.
    EXPECT_EQ(hub->tools().activeTool, ToolId::Edit); // 300 ms since the first press
}

TEST_F(KeyRoutingTest, SwitchingApplicationsAfterALongHoldRestoresTheTool) {
    Director* hub = Director::instance();
    command("draw_tool")->trigger();
    QTest::keyPress(window.get(), Qt::Key_Z);
    // Past the 250 ms limit, so this is a hold. No release follows in this test, and the change of
    // state alone has to end the pan.
    now += 300;
    QApplicationStateChangeEvent away(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &away);
    EXPECT_FALSE(window->temporaryPanActive());
    EXPECT_EQ(hub->tools().activeTool, ToolId::Draw);
}

TEST_F(KeyRoutingTest, ReleasingThePanKeyDuringACanvasPanWaitsForItsEnd) {
    Director* hub = Director::instance();
    command("draw_tool")->trigger();
    QTest::keyPress(window.get(), Qt::Key_Z);
    // Set by hand, as if a pan were under way on the canvas.
    window->viewer()->penPanActive = true;
    QTest::keyRelease(window.get(), Qt::Key_Z);
    // The release is only noted for now, so the pan under way keeps its tool.
    EXPECT_TRUE(window->temporaryPanReleasePending());
    EXPECT_EQ(hub->tools().activeTool, ToolId::Pan);
    window->viewer()->penPanActive = false;
    // The flag is cleared first: while it is set, the change of tool has to wait.
    window->finishTemporaryTool();
    // The clock never moved, so by time alone this was a tap and would have kept the pan tool. A
    // release during a canvas pan brings the old tool back all the same.
    EXPECT_EQ(hub->tools().activeTool, ToolId::Draw);
}

// ---- Keys that focused widgets keep
// ---------------------------------------------------------------

TEST_F(KeyRoutingTest, FocusedWidgetsKeepTheirKeys) {
    struct Case {
        const char* name;
        // Makes the focused widget and fills in the second argument with a check that tells
        // whether the widget used the key.
        std::function<QWidget*(KeyRoutingTest&, std::function<bool()>&)> make;
        Qt::Key key;
        const char* shortcut; // the command the key would otherwise run
    };
    const Case cases[] = {
        {"space on a button",
         [](KeyRoutingTest& t, std::function<bool()>& took) {
             auto* button = t.focusedWidget<QPushButton>();
             // A spy cannot be copied, but whatever a std::function holds must be. The shared
             // pointer solves that and keeps the spy alive after this function returns.
             auto spy = std::make_shared<QSignalSpy>(button, &QPushButton::clicked);
             took = [spy] { return spy->count() == 1; };
             return button;
         },
         Qt::Key_Space, "play"},
        {"return on a button",
         [](KeyRoutingTest& t, std::function<bool()>& took) {
             auto* button = t.focusedWidget<QPushButton>();
             auto spy = std::make_shared<QSignalSpy>(button, &QPushButton::clicked);
             took = [spy] { return spy->count() == 1; };
             return button;
         },
         Qt::Key_Return, "enter_action"},
        {"down in a combo box",
         [](KeyRoutingTest& t, std::function<bool()>& took) {
             auto* combo = t.focusedWidget<QComboBox>();
             combo->addItems({"a", "b", "c"});
             // The first item added becomes the current one, so a single Down leads from index 0
             // to 1.
             took = [combo] { return combo->currentIndex() == 1; };
             return combo;
         },
         Qt::Key_Down, "nudge_small_down"},
        {"down in a list",
         [](KeyRoutingTest& t, std::function<bool()>& took) {
             auto* list = t.focusedWidget<QListWidget>();
             list->addItems({"a", "b", "c"});
             // A new list has no current row, so one is set for Down to start from.
             list->setCurrentRow(0);
             took = [list] { return list->currentRow() == 1; };
             return list;
         },
         Qt::Key_Down, "nudge_small_down"},
        {"right on a slider",
         [](KeyRoutingTest& t, std::function<bool()>& took) {
             auto* slider = t.focusedWidget<QSlider>();
             slider->setOrientation(Qt::Horizontal);
             // The slider starts at 0 and an arrow key moves it by a single step, which is 1.
             slider->setRange(0, 10);
             took = [slider] { return slider->value() == 1; };
             return slider;
         },
         Qt::Key_Right, "nudge_small_right"},
        {"return in a line edit",
         [](KeyRoutingTest& t, std::function<bool()>& took) {
             auto* line = t.focusedWidget<QLineEdit>();
             auto spy = std::make_shared<QSignalSpy>(line, &QLineEdit::returnPressed);
             took = [spy] { return spy->count() == 1; };
             return line;
         },
         Qt::Key_Return, "enter_action"},
        {"z in a key-sequence editor",
         [](KeyRoutingTest& t, std::function<bool()>& took) {
             auto* edit = t.focusedWidget<QKeySequenceEdit>();
             took = [edit] { return edit->keySequence() == QKeySequence(Qt::Key_Z); };
             return edit;
         },
         Qt::Key_Z, "pan_tool"},
        {"z in a spin box",
         [](KeyRoutingTest& t, std::function<bool()>& took) {
             auto* spin = t.focusedWidget<QSpinBox>();
             // A spin box takes no letters, so there is no change of value to look for. The check
             // asks instead whether the box counts as a focused text input.
             took = [spin] { return isTextInputFocused(spin); };
             return spin;
         },
         Qt::Key_Z, "pan_tool"},
    };
    for (const Case& c : cases) {
        std::function<bool()> widgetTookTheKey;
        QWidget* widget = c.make(*this, widgetTookTheKey);
        ASSERT_TRUE(widget->hasFocus()) << c.name;
        // Made after the widget is ready, so only what the key sets off is counted.
        QSignalSpy shortcut(command(c.shortcut), &QAction::triggered);
        QTest::keyClick(widget, c.key);
        // Runs what the key press may have posted, so a late shortcut would still be counted.
        QApplication::processEvents();
        EXPECT_TRUE(widgetTookTheKey()) << c.name;
        EXPECT_EQ(shortcut.count(), 0) << c.name;
        // This matters for the Z cases: the pan key must not start a pan while the user types.
        EXPECT_FALSE(window->temporaryPanActive()) << c.name;
        // The checks hold a bare pointer to the widget, so it goes only after they have run, and
        // before the next case puts its own in the same place.
        delete widget;
    }
}

// ---- Stop Motion keypad
// ----------------------------------------------------------------------------

TEST_F(KeyRoutingTest, StopMotionKeypad) {
    enterStopMotion();
    StopMotionSession* session = StopMotionSession::instance();
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* triggered; // null: no command runs
        // Whether the handler claims the key. A key that is not claimed must not run a command
        // either.
        bool taken;
    };
    const Case cases[] = {
        {"1 steps back", Qt::Key_1, Qt::NoModifier, "prev_frame", true},
        {"2 steps on", Qt::Key_2, Qt::NoModifier, "next_frame", true},
        {"0 plays", Qt::Key_0, Qt::NoModifier, "play", true},
        {"keypad full stop", Qt::Key_Period, Qt::KeypadModifier, "stopmotion_high_quality", true},
        {"main full stop is the next frame", Qt::Key_Period, Qt::NoModifier, nullptr, false},
        {"ctrl+1 is not the keypad's", Qt::Key_1, Qt::ControlModifier, nullptr, false},
        {"a key outside the table", Qt::Key_9, Qt::NoModifier, nullptr, false},
    };
    // Triggering a disabled action emits nothing, so the spy would stay at 0 however the key was
    // handled.
    command("stopmotion_high_quality")->setEnabled(true);
    for (const Case& c : cases) {
        // Where no command is expected, the spy watches play and must count nothing.
        QSignalSpy spy(c.triggered ? command(c.triggered) : command("play"), &QAction::triggered);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // Called directly rather than through an event, so that the answer itself can be checked.
        EXPECT_EQ(window->tryHandleStopMotionKey(&press), c.taken) << c.name;
        EXPECT_EQ(spy.count(), c.triggered ? 1 : 0) << c.name;
        // The play case really starts playback, which would run on into the cases after it.
        if (c.triggered && QString::fromLatin1(c.triggered) == QLatin1String("play"))
            Director::instance()->playback().stopPlaying();
    }

    const double before = session->lineUpOpacity();
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Equal, Qt::NoModifier);
    EXPECT_TRUE(window->tryHandleStopMotionKey(&plus));
    // One press adds 0.05 and stops at 1.0: 0.5 becomes 0.55, while 0.98 would become 1.0. The
    // small tolerance is there because 0.05 has no exact binary form.
    EXPECT_NEAR(session->lineUpOpacity(), std::min(before + 0.05, 1.0), 1e-9);
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier);
    EXPECT_TRUE(window->tryHandleStopMotionKey(&minus));
    EXPECT_NEAR(session->lineUpOpacity(), before, 1e-9);
}

TEST_F(KeyRoutingTest, StopMotionReturnCapturesUnlessAButtonHasTheFocus) {
    enterStopMotion();
    QAction* capture = command("stopmotion_capture");
    ASSERT_TRUE(capture->isEnabled());
    QSignalSpy captures(capture, &QAction::triggered);
    // No camera runs: the capture's refusal is recorded, not shown.
    StopMotion* engine = StopMotion::instance();
    // The engine is shared and the replacement writes to a local list, so the old runner is kept
    // and put back before that list goes.
    const MessageRunner kept = engine->warningRunner;
    QStringList refusals;
    engine->warningRunner = [&refusals](const QString& text, const QString&) { refusals << text; };
    ASSERT_TRUE(focusAndWait(window->viewer()));
    QTest::keyClick(window->viewer(), Qt::Key_Return);
    engine->warningRunner = kept;
    EXPECT_EQ(captures.count(), 1);
    // Guards the reads of the first refusal below.
    ASSERT_EQ(refusals.size(), 1);
    // What happened, then what to do about it.
    EXPECT_TRUE(refusals[0].startsWith(
        QStringLiteral("Cannot capture image unless live view is active.\n\n")));
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("start its live view")))
        << refusals[0].toStdString();

    auto* button = focusedWidget<QPushButton>();
    QSignalSpy clicks(button, &QPushButton::clicked);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
    // Still 1 from the press on the canvas: with the button focused, Return clicked it and took no
    // picture.
    EXPECT_EQ(captures.count(), 1);
    delete button;
}

TEST_F(KeyRoutingTest, FocusCheckArrowsMoveTheCameraOnlyWhileZoomed) {
    // A camera that records its moves. Its session is open and no focus point is being picked, so
    // the zoom is the only condition the test changes.
    struct FakeCamera final : DslrCamera {
        bool isSessionOpen() const override { return true; }
        bool isPickingFocusPoint() const override { return false; }
        bool isZoomedForFocusCheck() const override { return zoomed; }
        void moveFocusCheckLocation(int dx, int dy) override { moves.append(QPoint(dx, dy)); }
        bool zoomed = true;
        QList<QPoint> moves;
    } camera;
    StopMotionSession::instance()->setDslrCamera(&camera);
    enterStopMotion();
    QTest::keyClick(window->viewer(), Qt::Key_Left);
    QTest::keyClick(window->viewer(), Qt::Key_Down);
    // Each arrow moves by 10, with y growing downwards: Left gives (-10, 0) and Down gives (0,
    // 10).
    EXPECT_EQ(camera.moves, (QList<QPoint>{{-10, 0}, {0, 10}}));
    camera.zoomed = false;
    QTest::keyClick(window->viewer(), Qt::Key_Left);
    // Without the zoom the same arrow no longer reaches the camera, so the count stays at 2.
    EXPECT_EQ(camera.moves.size(), 2);
    // The camera is a local object, so the session has to let go of it before the test returns.
    StopMotionSession::instance()->setDslrCamera(nullptr);
    // After null the session still hands out a camera object, one without an open session, so
    // callers can ask it without a check for null.
    EXPECT_FALSE(StopMotionSession::instance()->dslrCamera()->isSessionOpen());
}

// ---- Motion keys
// ------------------------------------------------------------------------------------

TEST_F(KeyRoutingTest, AMotionKeyReleaseArrivesThoughShiftCameInBetween) {
    // A stick figure whose left eye looks with WASD, followed without the camera.
    Director* hub = Director::instance();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    MotionService& motion = hub->motion();
    const int figure = motion.motionTargetFigureId();
    // A negative id would mean there is no figure to bind the keys to.
    ASSERT_GE(figure, 0);
    motion.motionBindings[figure].figureId = figure;
    // This value ties the left eye to W, A, S and D; setting 0 further down takes the keys away
    // again.
    motion.motionBindings[figure].leftEyePad = -10;
    MotionKeys& keys = MotionKeys::instance();
    EXPECT_FALSE(motion.isMotionKey(Qt::Key_W)) << "no drive runs: the key is not claimed";

    motion.setMotionFollow(true);
    ASSERT_TRUE(motion.isMotionKey(Qt::Key_W));
    QTest::keyPress(window->viewer(), Qt::Key_W);
    EXPECT_TRUE(keys.isHeld(Qt::Key_W));
    // The key stops being claimed and Shift goes down: the release still counts.
    motion.motionBindings[figure].leftEyePad = 0;
    // If the release were checked against the binding or the modifiers as the press is, W would
    // stay held for good.
    QTest::keyRelease(window->viewer(), Qt::Key_W, Qt::ShiftModifier);
    EXPECT_FALSE(keys.isHeld(Qt::Key_W));

    motion.motionBindings[figure].leftEyePad = -10;
    QTest::keyPress(window->viewer(), Qt::Key_W, Qt::ShiftModifier);
    EXPECT_FALSE(keys.isHeld(Qt::Key_W)); // a modifier leaves the key to shortcuts
    QTest::keyPress(window->viewer(), Qt::Key_A);
    EXPECT_TRUE(keys.isHeld(Qt::Key_A));
    motion.setMotionFollow(false);
    EXPECT_FALSE(keys.isHeld(Qt::Key_A)) << "Follow off lets go of every key";
}

// ---- Focus return
// -----------------------------------------------------------------------------------

TEST_F(KeyRoutingTest, ClickingAWindowButtonGivesTheKeysBackToTheCanvas) {
    // Gives the button the focus first, so the canvas can only have it at the end if it was handed
    // back.
    auto* button = focusedWidget<QPushButton>();
    QTest::mouseClick(button, Qt::LeftButton);
    // Lets whatever the click posted run before the focus is read.
    QApplication::processEvents();
    // The window's own focus widget: it holds even if another test's
    // window took the activation meanwhile.
    EXPECT_EQ(window->focusWidget(), window->viewer());
    delete button;
}

// ---- Tablet throttle
// --------------------------------------------------------------------------------

TEST(TabletThrottle, OneMovePer12MsExceptForTheCanvas) {
    QWidget canvas;
    QWidget panel;
    qint64 now = 0;
    // The first argument is the widget that is exempt, and the second the clock, which reads the
    // local variable on each call.
    TabletThrottleFilter filter(
        &canvas, [&now] { return now; }, nullptr);
    const auto move = [](QObject* target, TabletThrottleFilter& throttle) {
        QTabletEvent event(QEvent::TabletMove, QPointingDevice::primaryPointingDevice(),
                           QPointF(5, 5), QPointF(5, 5), 0.5, 0, 0, 0, 0, 0, Qt::NoModifier,
                           Qt::NoButton, Qt::LeftButton);
        // An event filter returns true to swallow an event, so the result is turned round: true
        // here means the move gets through.
        return !throttle.eventFilter(target, &event);
    };
    // Moves at 0, 5, 11, 12, 20 and 24 ms: the panel gets the first of every 12 ms.
    const std::pair<qint64, bool> panelMoves[] = {{0, true},  {5, false},  {11, false},
                                                  {12, true}, {20, false}, {24, true}};
    // The 12 ms run from the last move that passed, not from the last one that came: 12 passes
    // though it follows 11 by 1 ms, 20 is only 8 after it, and 24 is 12 after it.
    for (const auto& [at, passes] : panelMoves) {
        now = at;
        EXPECT_EQ(move(&panel, filter), passes) << at;
        // The canvas gets every move, and these do not disturb the panel's timing: one at 11 ms
        // passes and the panel still gets its own at 12.
        EXPECT_TRUE(move(&canvas, filter)) << "canvas at " << at;
    }
}

} // namespace
