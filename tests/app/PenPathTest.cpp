// The pen in the real window, as the tablet's events reach the window: a
// stroke on the canvas with its pressure, a tap on a button beside it and a
// side-button click that opens a timeline's menu.
#include "CanvasPathTest.h"

#include "core/Commands.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "timeline/ATTrackContent.h"

#include <QAction>
#include <QMenu>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QToolButton>

namespace {

class PenPathTest : public CanvasPathTest {
protected:
    // As Qt hands a tablet's event to the window under the pen.
    void pen(QEvent::Type type, QPoint global, double pressure, Qt::MouseButton button,
             Qt::MouseButtons buttons) {
        QWindow* handle = window->windowHandle();
        const QPointF local = handle->mapFromGlobal(global);
        QTabletEvent event(type, &m_pen, local, global, pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                           button, buttons);
        event.setAccepted(false);
        QApplication::sendEvent(handle, &event);
    }
    void tap(QPoint global, Qt::MouseButton button) {
        pen(QEvent::TabletPress, global, 0.5, button, button);
        pen(QEvent::TabletRelease, global, 0, button, Qt::NoButton);
    }
    // Inside the widget, where the window shows it.
    static QPoint onWidget(QWidget* widget, QPoint offset = {}) {
        return widget->mapToGlobal(widget->rect().center() + offset);
    }

    const QPointingDevice m_pen{QStringLiteral("Test pen"),
                                7101,
                                QInputDevice::DeviceType::Stylus,
                                QPointingDevice::PointerType::Pen,
                                QInputDevice::Capability::Position |
                                    QInputDevice::Capability::Pressure,
                                1,
                                3};
};

TEST_F(PenPathTest, ThePenDrawsWithItsPressureClicksButtonsAndOpensMenus) {
    Director* hub = Director::instance();
    Viewer* viewer = window->viewer();
    Commands::instance()->find(QStringLiteral("draw_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Draw);
    const std::size_t start = steps();
    const QPoint from = onWidget(viewer, {-120, 0});
    pen(QEvent::TabletPress, from, 0.3, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(viewer->penStrokeActive) << "the router handed the press to the canvas";
    for (int step = 1; step <= 12; ++step)
        pen(QEvent::TabletMove, from + QPoint(step * 20, step * 4), 0.6, Qt::NoButton,
            Qt::LeftButton);
    EXPECT_DOUBLE_EQ(viewer->pointerPressure, 0.6);
    pen(QEvent::TabletRelease, from + QPoint(240, 48), 0, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(viewer->penStrokeActive);
    EXPECT_EQ(steps(), start + 1) << "one stroke, one step";

    // Beside the canvas the pen is a mouse: a tap clicks the timeline's button.
    QToolButton* addLayer = nullptr;
    for (QToolButton* button : window->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Add Content Layer") && button->isVisible())
            addLayer = button;
    ASSERT_NE(addLayer, nullptr);
    const std::size_t layers = hub->layers.size();
    tap(onWidget(addLayer), Qt::LeftButton);
    EXPECT_EQ(hub->layers.size(), layers + 1);

    // The side button clicked over the timeline's cells opens their menu.
    auto* cells = window->findChild<ATTrackContent*>();
    ASSERT_NE(cells, nullptr);
    QStringList offered;
    hub->canvasInput().menus().setCanvasMenuRunner([&offered](QMenu& menu, QPoint) {
        for (QAction* action : menu.actions())
            if (!action->isSeparator())
                offered << action->text();
    });
    tap(cells->mapToGlobal(QPoint(8, 10)), Qt::RightButton);
    hub->canvasInput().menus().setCanvasMenuRunner({});
    EXPECT_FALSE(offered.isEmpty()) << "no menu for the side button";
}

} // namespace
