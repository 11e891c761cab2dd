// The camera tool's reset button lights up while the pointer is over it.
#include "MainWindowFixture.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"

#include <QAction>
#include <QMouseEvent>

namespace {

class CameraToolPath : public MainWindowTest {};

TEST_F(CameraToolPath, TheResetButtonLightsUpUnderThePointer) {
    Commands::instance()->find(QStringLiteral("camera_tool"))->trigger();
    Viewer* viewer = window->viewer();
    paintCanvas(*viewer);
    const QRect button = viewer->resetCameraButtonRect;
    ASSERT_FALSE(button.isEmpty()) << "the camera panel is drawn";
    // The highlight is a rounded square two pixels larger than the icon on
    // every side, darker than the panel under it.
    const auto ring = [viewer, button] {
        const QImage canvas = paintSettled(*viewer);
        const double ratio = double(canvas.width()) / viewer->width();
        return QColor(
            canvas.pixel(int((button.left() - 1) * ratio), int(button.center().y() * ratio)));
    };
    const auto moveTo = [viewer](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, viewer->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewer, &move);
    };
    const QColor panel = ring();
    moveTo(button.center());
    const QColor lit = ring();
    EXPECT_LT(lit.lightness(), panel.lightness() - 10) << "over the button";
    moveTo(button.topLeft() - QPoint(30, 0));
    EXPECT_EQ(ring(), panel) << "off the button again";
    moveTo(button.center());
    ASSERT_EQ(ring(), lit);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(viewer, &leave);
    EXPECT_EQ(ring(), panel) << "the pointer left the canvas";
}

} // namespace
