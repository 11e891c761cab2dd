/*
 * Feeds pen samples to a router by hand and checks where each one ends up: in the canvas
 * callbacks, as a mouse or menu action on a button, or with a running eyedropper. The fixture's
 * window holds the canvas and the button, and its members collect what the callbacks receive. The
 * later tests cover the environment switch for the pen backend and the turning of Qt tablet events
 * into samples. The two halves meet in PenSample: one checks how samples are made, the other what
 * becomes of them.
 */
#include "app/InkRouter.h"
#include "canvas/TabletPenBackend.h"
#include "color/ColorPickerPopup.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A widget that takes context menus and counts them.
class MenuTarget : public QPushButton {
public:
    using QPushButton::QPushButton;
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        ++menus;
        // Accepting the event keeps it from going on to the parent widget.
        event->accept();
    }
};

// A window with a canvas stand-in on the left and a button on the right.
class InkRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QHBoxLayout(&window);
        canvas = new QWidget(&window);
        canvas->setMinimumSize(200, 200);
        button = new MenuTarget(QStringLiteral("Press"), &window);
        // With a height of at least 120, a point 45 below the centre is still on the button, as
        // the eyedropper test needs.
        button->setMinimumSize(120, 120);
        layout->addWidget(canvas);
        layout->addWidget(button);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The router finds widgets where the display shows them: another
        // test's window over this one would take the samples.
        const auto onTop = [this] {
            // The wait calls this again and again, so the window is raised on each try until both
            // points hit their widgets or five seconds are over.
            window.raise();
            return QApplication::widgetAt(onCanvas()) == canvas &&
                   QApplication::widgetAt(onButton()) == button;
        };
        ASSERT_TRUE(QTest::qWaitFor(onTop, 5000));
        router = std::make_unique<InkRouter>(
            canvas,
            InkRouter::CanvasInput{[this](const PenSample& sample, Qt::KeyboardModifiers) {
                                       canvasSamples.push_back(sample);
                                   },
                                   [this] { ++hoverEnds; }},
            nullptr);
        // Another test program's window may open over this one at any time:
        // the router looks in this window only.
        router->setWidgetLocator([this](const QPoint& global) -> QWidget* {
            // The router asks in screen coordinates, while rect and childAt work in the window's
            // own.
            const QPoint local = window.mapFromGlobal(global);
            if (!window.rect().contains(local))
                return nullptr;
            QWidget* child = window.childAt(local);
            // A point in the window but on neither child, such as the layout's margin, belongs to
            // the window itself; a point outside it gave null above.
            return child ? child : &window;
        });
    }

    PenSample sample(int phase, QPoint global, bool barrel = false) const {
        PenSample s;
        s.phase = phase;
        s.globalPos = global;
        // Contact follows from the phase alone: Down and Move count as touching, Up and Leave do
        // not. A test that needs another mix has to change the sample afterwards.
        s.inContact = phase == PenSample::Down || phase == PenSample::Move;
        s.barrel = barrel;
        s.pressure = 0.5;
        return s;
    }
    // Worked out on each call from the live geometry, so the point stays right if the window is
    // moved between samples.
    QPoint onCanvas() const { return canvas->mapToGlobal(canvas->rect().center()); }
    QPoint onButton(QPoint offset = {}) const {
        return button->mapToGlobal(button->rect().center() + offset);
    }

    QWidget window;
    QWidget* canvas = nullptr;
    MenuTarget* button = nullptr;
    // Declared after the window, so it is destroyed before the canvas it was given.
    std::unique_ptr<InkRouter> router;
    std::vector<PenSample> canvasSamples;
    int hoverEnds = 0;
};

TEST_F(InkRouterTest, ThePenActsAsAMouseOutsideTheCanvas) {
    QSignalSpy clicked(button, &QPushButton::clicked);
    EXPECT_TRUE(router->handlePenSample(sample(PenSample::Down, onButton())));
    // Mode 2 lasts from a press outside the canvas to its release, which brings back 0. A stroke
    // on the canvas gives mode 1.
    EXPECT_EQ(router->mode(), 2);
    EXPECT_TRUE(router->handlePenSample(sample(PenSample::Up, onButton())));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(canvasSamples.empty());
    EXPECT_EQ(router->mode(), 0);
    // Unknown kinds are refused.
    PenSample odd = sample(PenSample::Down, onButton());
    // Everything else in the sample is valid, so the refusal can only come from the kind.
    odd.kind = 7;
    EXPECT_FALSE(router->handlePenSample(odd));
}

TEST_F(InkRouterTest, ASideButtonClickOpensTheMenuButADragDoesNot) {
    router->handlePenSample(sample(PenSample::Down, onButton(), true));
    router->handlePenSample(sample(PenSample::Up, onButton(), true));
    // The menu is counted after press and release together, since a drag can only be told from a
    // click once the pen is up.
    EXPECT_EQ(button->menus, 1);
    // With a drag distance of 10, far is 20: the press lies 10 left of the centre and the move
    // ends 10 right of it. Going across the centre makes the path long enough while both ends stay
    // on the button.
    const int far = QApplication::startDragDistance() + 10;
    router->handlePenSample(sample(PenSample::Down, onButton({-far / 2, 0}), true));
    router->handlePenSample(sample(PenSample::Move, onButton({far / 2, 0}), true));
    router->handlePenSample(sample(PenSample::Up, onButton({far / 2, 0}), true));
    // The counter is never reset, so 1 here means the drag added no menu.
    EXPECT_EQ(button->menus, 1);
}

TEST_F(InkRouterTest, StrokesGoToTheCanvasAndEndWhenThePenLeaves) {
    router->handlePenSample(sample(PenSample::Down, onCanvas(), true));
    router->handlePenSample(sample(PenSample::Move, onCanvas() + QPoint(5, 5), true));
    EXPECT_EQ(router->mode(), 1);
    // Lifted out of range with the side button held: the stroke is cancelled.
    router->handlePenSample(sample(PenSample::Leave, onCanvas() + QPoint(5, 5)));
    // Down and Move arrive as they were sent, and the Leave arrives as a third sample. The assert
    // guards the reads at index 2 below.
    ASSERT_EQ(canvasSamples.size(), 3u);
    EXPECT_EQ(canvasSamples[2].phase, PenSample::Cancel);
    EXPECT_FALSE(canvasSamples[2].inContact);
    // The one Leave both cancels the stroke and ends the hover.
    EXPECT_EQ(hoverEnds, 1);
    EXPECT_EQ(router->mode(), 0);
    // Hovering elsewhere ends the canvas's hover too.
    router->handlePenSample(sample(PenSample::Move, onButton()));
    EXPECT_EQ(hoverEnds, 2);
}

TEST_F(InkRouterTest, ARunningEyedropperTakesThePress) {
    ColorPickerPopup picker(nullptr, {false, false, true});
    // Black is the known starting colour, against which the last check can tell that a colour was
    // picked.
    picker.setGradient(GradientData::fromColor(Qt::black));
    QSignalSpy clicked(button, &QPushButton::clicked);
    picker.startDetachedEyeDropper();
    // Below the button's text, on its face.
    router->handlePenSample(sample(PenSample::Down, onButton({0, 45})));
    router->handlePenSample(sample(PenSample::Up, onButton({0, 45})));
    // One press and release completes the pick and switches the eyedropper off; neither the button
    // nor the canvas gets any of it.
    EXPECT_FALSE(picker.isEyedropperActive());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(canvasSamples.empty());
    // The face's exact colour depends on the style, so only a change from black is asked for.
    EXPECT_NE(picker.gradient().firstColor(), QColor(Qt::black)) << "the button's colour";
}

TEST(NativePen, TheEnvironmentSwitchesTheBackendOff) {
    const QByteArray saved = qgetenv("ZELK_NATIVE_PEN");
    // qgetenv gives an empty value both for an unset variable and for an empty one, so whether it
    // was set is kept apart.
    const bool wasSet = qEnvironmentVariableIsSet("ZELK_NATIVE_PEN");
    const struct {
        // Null stands for an unset variable, which is not the same case as an empty one. Only the
        // exact text "0" turns the backend off: "00" leaves it on, so the value is not read as a
        // number.
        const char* value;
        bool enabled;
    } cases[] = {{nullptr, true}, {"", true}, {"0", false}, {"1", true}, {"00", true}};
    for (const auto& c : cases) {
        if (c.value)
            qputenv("ZELK_NATIVE_PEN", c.value);
        else
            qunsetenv("ZELK_NATIVE_PEN");
        EXPECT_EQ(nativePenEnabled(), c.enabled) << (c.value ? c.value : "unset");
    }
    struct Sink : PointerSink {
        bool handlePenSample(const PenSample&) override { return true; }
    } sink;
    qputenv("ZELK_NATIVE_PEN", "0");
    // Switched off, the factory gives null even for a good sink.
    EXPECT_EQ(createPenInputBackend(&sink), nullptr);
    qunsetenv("ZELK_NATIVE_PEN");
    // Switched on again, it still gives null when there is no sink to send samples to.
    EXPECT_EQ(createPenInputBackend(nullptr), nullptr);
    // Pens reach this platform as tablet events: the backend reads those.
    const std::unique_ptr<PenInputBackend> backend(createPenInputBackend(&sink));
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(backend->start());
    EXPECT_TRUE(backend->start()) << "a second start keeps it running";
    backend->stop();
    // The environment belongs to the whole process, so later tests would see whatever was left
    // here.
    if (wasSet)
        qputenv("ZELK_NATIVE_PEN", saved);
    else
        qunsetenv("ZELK_NATIVE_PEN");
}

// A widget that counts the tablet events that reach it.
class TabletTarget : public QWidget {
public:
    int tabletEvents = 0;

protected:
    void tabletEvent(QTabletEvent* event) override {
        ++tabletEvents;
        // Left unaccepted, the event makes the send helper below return false, which tells a
        // widget's delivery from one the backend took.
        event->ignore();
    }
};

// Qt's tablet events become the router's samples before any widget sees
// them: a second button changes a move, only the first press and the last
// release begin and end the stroke.
TEST(TabletPenBackend, TabletEventsBecomeSamplesBeforeAnyWidget) {
    struct Sink : PointerSink {
        std::vector<PenSample> samples;
        bool handlePenSample(const PenSample& sample) override {
            samples.push_back(sample);
            return true;
        }
    } sink;
    TabletPenBackend backend(&sink);
    ASSERT_TRUE(backend.start());
    TabletTarget target;
    // The two devices differ in pointer type, and the expected kind, Tip or Eraser, goes with it.
    // The last two numbers are one point at a time and three buttons.
    const QPointingDevice pen(
        QStringLiteral("Test pen"), 7001, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    const QPointingDevice eraser(
        QStringLiteral("Test eraser"), 7002, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Eraser, QInputDevice::Capability::Position, 1, 3);
    const auto send = [&](const QPointingDevice* device, QEvent::Type type, QPointF global,
                          double pressure, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // After the pressure come the tilt in x and y (10 and -5), the tangential pressure, the
        // rotation (30) and the height. Tilt and rotation are compared below.
        QTabletEvent event(type, device, global, global, pressure, 10, -5, 0, 30, 0, Qt::NoModifier,
                           button, buttons);
        // Qt events start out accepted, so the flag is cleared first; true afterwards means that
        // someone took the event.
        event.setAccepted(false);
        const bool consumed = QApplication::sendEvent(&target, &event);
        return consumed && event.isAccepted();
    };
    const Qt::MouseButtons tipAndBarrel = Qt::LeftButton | Qt::RightButton;
    const struct {
        const QPointingDevice* device;
        QEvent::Type type;
        double pressure;
        // The button that changed with this event, while the next field holds those still down
        // after it. In the third step the right button joins the left, so the press becomes a Move
        // with barrel set.
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        // From here on the fields are what the sample must say. A side button pressed in the air
        // gives a Down without contact, so phase and inContact are checked separately.
        int phase;
        int kind;
        bool inContact;
        bool barrel;
    } steps[] = {
        {&pen, QEvent::TabletPress, 0.25, Qt::LeftButton, Qt::LeftButton, PenSample::Down,
         PenSample::Tip, true, false},
        {&pen, QEvent::TabletMove, 0.75, Qt::NoButton, Qt::LeftButton, PenSample::Move,
         PenSample::Tip, true, false},
        {&pen, QEvent::TabletPress, 0.75, Qt::RightButton, tipAndBarrel, PenSample::Move,
         PenSample::Tip, true, true},
        {&pen, QEvent::TabletRelease, 0.75, Qt::RightButton, Qt::LeftButton, PenSample::Move,
         PenSample::Tip, true, false},
        {&pen, QEvent::TabletRelease, 0, Qt::LeftButton, Qt::NoButton, PenSample::Up,
         PenSample::Tip, false, false},
        // The side button clicked while the pen hovers.
        {&pen, QEvent::TabletPress, 0, Qt::RightButton, Qt::RightButton, PenSample::Down,
         PenSample::Tip, false, true},
        {&pen, QEvent::TabletRelease, 0, Qt::RightButton, Qt::NoButton, PenSample::Up,
         PenSample::Tip, false, false},
        {&eraser, QEvent::TabletPress, 1, Qt::LeftButton, Qt::LeftButton, PenSample::Down,
         PenSample::Eraser, true, false},
        {&eraser, QEvent::TabletRelease, 0, Qt::LeftButton, Qt::NoButton, PenSample::Up,
         PenSample::Eraser, false, false},
    };
    QPointF at(40, 50);
    for (const auto& step : steps) {
        // Each event gets a place of its own, from (43, 51) for the first to (67, 59) for the
        // ninth, so a sample that kept an old position is noticed.
        at += QPointF(3, 1);
        EXPECT_TRUE(send(step.device, step.type, at, step.pressure, step.button, step.buttons));
        ASSERT_FALSE(sink.samples.empty());
        const PenSample& got = sink.samples.back();
        // The number of the sample, counted from 1, names the step in a failure message.
        const std::string where = std::to_string(sink.samples.size());
        EXPECT_EQ(got.phase, step.phase) << where;
        EXPECT_EQ(got.kind, step.kind) << where;
        EXPECT_EQ(got.eraser, step.kind == PenSample::Eraser) << where;
        EXPECT_EQ(got.inContact, step.inContact) << where;
        EXPECT_EQ(got.barrel, step.barrel) << where;
        EXPECT_DOUBLE_EQ(got.pressure, step.pressure) << where;
        EXPECT_EQ(got.globalPos, at) << where;
        EXPECT_DOUBLE_EQ(got.tiltX, 10) << where;
        EXPECT_DOUBLE_EQ(got.rotation, 30) << where;
    }
    // One sample for each event: none was dropped and none sent twice.
    EXPECT_EQ(sink.samples.size(), std::size(steps));
    EXPECT_EQ(target.tabletEvents, 0) << "the sink alone decides where the pen acts";

    // Out of range: a leave at the last place.
    QTabletEvent leave(QEvent::TabletLeaveProximity, &pen, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0,
                       Qt::NoModifier, Qt::NoButton, Qt::NoButton);
    // Qt sends proximity events to the application object, not to a widget. This one carries empty
    // positions, so the place expected below must be remembered from the last sample.
    QApplication::sendEvent(qApp, &leave);
    ASSERT_EQ(sink.samples.size(), std::size(steps) + 1);
    EXPECT_EQ(sink.samples.back().phase, PenSample::Leave);
    EXPECT_EQ(sink.samples.back().globalPos, at);

    // A device that is no pen passes, and so does everything once stopped.
    const std::size_t before = sink.samples.size();
    EXPECT_FALSE(send(QPointingDevice::primaryPointingDevice(), QEvent::TabletPress, at, 1,
                      Qt::LeftButton, Qt::LeftButton));
    backend.stop();
    EXPECT_FALSE(send(&pen, QEvent::TabletPress, at, 1, Qt::LeftButton, Qt::LeftButton));
    EXPECT_EQ(sink.samples.size(), before);
    // The two are the event from the other device and the one sent after the stop; both passed on
    // to the widget.
    EXPECT_EQ(target.tabletEvents, 2);
}

} // namespace
