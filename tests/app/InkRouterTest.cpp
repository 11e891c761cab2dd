#include "app/InkRouter.h"
#include "color/ColorPickerPopup.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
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
        button->setMinimumSize(120, 120);
        layout->addWidget(canvas);
        layout->addWidget(button);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The router finds widgets where the display shows them: another
        // test's window over this one would take the samples.
        const auto onTop = [this] {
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
            const QPoint local = window.mapFromGlobal(global);
            if (!window.rect().contains(local))
                return nullptr;
            QWidget* child = window.childAt(local);
            return child ? child : &window;
        });
    }

    PenSample sample(int phase, QPoint global, bool barrel = false) const {
        PenSample s;
        s.phase = phase;
        s.globalPos = global;
        s.inContact = phase == PenSample::Down || phase == PenSample::Move;
        s.barrel = barrel;
        s.pressure = 0.5;
        return s;
    }
    QPoint onCanvas() const { return canvas->mapToGlobal(canvas->rect().center()); }
    QPoint onButton(QPoint offset = {}) const {
        return button->mapToGlobal(button->rect().center() + offset);
    }

    QWidget window;
    QWidget* canvas = nullptr;
    MenuTarget* button = nullptr;
    std::unique_ptr<InkRouter> router;
    std::vector<PenSample> canvasSamples;
    int hoverEnds = 0;
};

TEST_F(InkRouterTest, ThePenActsAsAMouseOutsideTheCanvas) {
    QSignalSpy clicked(button, &QPushButton::clicked);
    EXPECT_TRUE(router->handlePenSample(sample(PenSample::Down, onButton())));
    EXPECT_EQ(router->mode(), 2);
    EXPECT_TRUE(router->handlePenSample(sample(PenSample::Up, onButton())));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(canvasSamples.empty());
    EXPECT_EQ(router->mode(), 0);
    // Unknown kinds are refused.
    PenSample odd = sample(PenSample::Down, onButton());
    odd.kind = 7;
    EXPECT_FALSE(router->handlePenSample(odd));
}

TEST_F(InkRouterTest, ASideButtonClickOpensTheMenuButADragDoesNot) {
    router->handlePenSample(sample(PenSample::Down, onButton(), true));
    router->handlePenSample(sample(PenSample::Up, onButton(), true));
    EXPECT_EQ(button->menus, 1);
    const int far = QApplication::startDragDistance() + 10;
    router->handlePenSample(sample(PenSample::Down, onButton({-far / 2, 0}), true));
    router->handlePenSample(sample(PenSample::Move, onButton({far / 2, 0}), true));
    router->handlePenSample(sample(PenSample::Up, onButton({far / 2, 0}), true));
    EXPECT_EQ(button->menus, 1);
}

TEST_F(InkRouterTest, StrokesGoToTheCanvasAndEndWhenThePenLeaves) {
    router->handlePenSample(sample(PenSample::Down, onCanvas(), true));
    router->handlePenSample(sample(PenSample::Move, onCanvas() + QPoint(5, 5), true));
    EXPECT_EQ(router->mode(), 1);
    // Lifted out of range with the side button held: the stroke is cancelled.
    router->handlePenSample(sample(PenSample::Leave, onCanvas() + QPoint(5, 5)));
    ASSERT_EQ(canvasSamples.size(), 3u);
    EXPECT_EQ(canvasSamples[2].phase, PenSample::Cancel);
    EXPECT_FALSE(canvasSamples[2].inContact);
    EXPECT_EQ(hoverEnds, 1);
    EXPECT_EQ(router->mode(), 0);
    // Hovering elsewhere ends the canvas's hover too.
    router->handlePenSample(sample(PenSample::Move, onButton()));
    EXPECT_EQ(hoverEnds, 2);
}

TEST_F(InkRouterTest, ARunningEyedropperTakesThePress) {
    ColorPickerPopup picker(nullptr, {false, false, true});
    picker.setGradient(GradientData::fromColor(Qt::black));
    QSignalSpy clicked(button, &QPushButton::clicked);
    picker.startDetachedEyeDropper();
    // Below the button's text, on its face.
    router->handlePenSample(sample(PenSample::Down, onButton({0, 45})));
    router->handlePenSample(sample(PenSample::Up, onButton({0, 45})));
    EXPECT_FALSE(picker.isEyedropperActive());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(canvasSamples.empty());
    EXPECT_NE(picker.gradient().firstColor(), QColor(Qt::black)) << "the button's colour";
}

TEST(NativePen, TheEnvironmentSwitchesTheBackendOff) {
    const QByteArray saved = qgetenv("ZELK_NATIVE_PEN");
    const bool wasSet = qEnvironmentVariableIsSet("ZELK_NATIVE_PEN");
    const struct {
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
    // Pens reach this platform as tablet events: never a native backend.
    struct Sink : PointerSink {
        bool handlePenSample(const PenSample&) override { return true; }
    } sink;
    EXPECT_EQ(createPenInputBackend(&sink), nullptr);
    if (wasSet)
        qputenv("ZELK_NATIVE_PEN", saved);
    else
        qunsetenv("ZELK_NATIVE_PEN");
}

} // namespace
