/*
 * Measures how long the window takes from a user action to the next finished canvas paint, on a
 * frame heavy with ink. One test fills the frame, then runs tool switches, a popup, a selection
 * and two tab clicks through the same timing helper, which prints a line for each. The steps share
 * one window and build on each other: the popup is opened with the draw tool on, the selection
 * needs the move tool back. The assertions check that each step took effect, not how fast it was.
 */
#include "CanvasMouse.h"
#include "CommandLookup.h"
#include "MainWindowFixture.h"
#include "StraightCubic.h"

#include "canvas/Viewer.h"
#include "color/ColorPickerPopup.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "panels/Properties.h"
#include "panels/TopBar.h"
#include "widgets/IconicTabBar.h"

#include <QAbstractButton>
#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <iostream>

namespace {

// How long the window takes to answer what a user does on a full frame: from
// the event to the next finished canvas paint. Printed, not asserted: the
// figures depend on the machine; the record is what the speed work is read by.
class WindowAnswer : public MainWindowTest {
protected:
    // A hundred small sketches of twelve pressure lines each.
    void fillFrame() {
        // Writes the model directly: 100 figures of 12 strokes with 32 cubics each, 38400 cubics
        // in all.
        Director* director = Director::instance();
        Frame& frame = director->layers.front().frames[0];
        for (int i = 0; i < 100; ++i) {
            Segment segment;
            segment.id = 1;
            for (int s = 0; s < 12; ++s) {
                DrawingStroke stroke;
                for (int j = 0; j < 32; ++j) {
                    // Each cubic starts where the one before it ended, in position and in
                    // pressure, because both are computed from j and j + 1. The 32 steps of 3.125
                    // run from -50 to 50, and pressure stays between 0.3 and 1.
                    ThickCubic c = straightCubic(
                        QPointF(-50 + 3.125 * j, s * 5.0 + 2 * std::sin(j + s)),
                        QPointF(-50 + 3.125 * (j + 1), s * 5.0 + 2 * std::sin(j + 1 + s)));
                    c.pressure0 = c.pressureCp1 = 0.3 + 0.7 * std::abs(std::sin(j * 0.2));
                    c.pressure1 = c.pressureCp2 = 0.3 + 0.7 * std::abs(std::sin((j + 1) * 0.2));
                    stroke.cubics.push_back(c);
                }
                stroke.thickness = 3;
                stroke.hasThickness = true;
                stroke.strokeId = QStringLiteral("s%1").arg(s);
                segment.drawingStrokes.push_back(stroke);
            }
            Figure figure;
            figure.id = 100 + i;
            figure.setColor(QColor(20, 20, 20));
            figure.segments = {segment};
            // Ten columns 150 apart and ten rows 100 apart. Figure i = 21 lands in column 1, row
            // 2, at (-550, -280), with id 121.
            figure.location = QPointF((i % 10) * 150.0 - 700, (i / 10) * 100.0 - 480);
            frame.figures.push_back(figure);
            // The figure is built by its id from the frame, so it has to be in the frame first.
            director->buildFigure(frame, 0, figure.id);
        }
        // The figures were put into the frame behind the services' back, so cached frames are
        // dropped before anything is drawn from them.
        director->frames().invalidateCaches();
        director->playback().playhead = director->playback().currentKey = 0;
    }

    // Runs the action and waits for the canvas's next finished paint; without
    // one within a second, the time until the events settled is noted.
    void time(const char* what, const std::function<void()>& action) {
        Viewer* viewer = window->viewer();
        bool painted = false;
        // Connected before the action runs, so a paint that finishes during the action counts too.
        // The lambda refers to a local, so it must be disconnected before the function returns.
        const QMetaObject::Connection watch =
            QObject::connect(viewer, &QOpenGLWidget::frameSwapped, [&] { painted = true; });
        QElapsedTimer timer;
        timer.start();
        action();
        const bool paintCame = QTest::qWaitFor([&] { return painted; }, 1000);
        // Without a paint within the second, -1 only fills the variable; the printed line says "no
        // canvas paint" instead of a time.
        const qint64 ms = paintCame ? timer.elapsed() : -1;
        QObject::disconnect(watch);
        std::cout << "[window answer] " << what << ": "
                  << (paintCame ? std::to_string(ms) + " ms to the next canvas paint"
                                : std::string("no canvas paint"))
                  << std::endl;
    }
};

TEST_F(WindowAnswer, ToolPopupTabAndSelectionOnAHundredFigureFrame) {
    fillFrame();
    Viewer* viewer = window->viewer();
    // A hidden viewer finishes no paints, so timing starts once it is visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->isVisible(); }, 5000));
    time("first paint of the full frame", [&] { viewer->update(); });

    time("tool switch to draw", [] { command("draw_tool")->trigger(); });
    time("tool switch to move", [] { command("move_tool")->trigger(); });

    // Run outside time(), so the switch back to the draw tool is not timed as part of opening the
    // popup.
    command("draw_tool")->trigger();
    QAbstractButton* swatch = window->topBar()->button(24);
    ASSERT_NE(swatch, nullptr);
    time("stroke popup first open", [&] { QTest::mouseClick(swatch, Qt::LeftButton); });
    ColorPickerPopup* popup = window->topBar()->strokePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
    popup->closePopup();
    // The press below is meant to select, not to draw, so the move tool comes back once the popup
    // is closed.
    command("move_tool")->trigger();

    // The figure in the middle of the grid, picked where its ink is.
    Director* director = Director::instance();
    // The point is (0, 25) from the location of figure 121, on its stroke s = 5, whose base height
    // is 5 * 5. Press and release are timed together as one click.
    time("selecting a figure", [&] {
        sendCanvasMouse(*viewer, QEvent::MouseButtonPress, QPointF(-550, -255), Qt::LeftButton);
        sendCanvasMouse(*viewer, QEvent::MouseButtonRelease, QPointF(-550, -255), Qt::NoButton);
    });
    EXPECT_EQ(director->selection().selectedFigureIds, std::vector<int>{121});

    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    // Sound comes first, so that the click on Properties after it is a real page change.
    for (int page : {int(Properties::SoundPage), int(Properties::PropertiesPage)}) {
        // The rectangle is in the tab bar's own coordinates, which mouseClick expects for that
        // widget.
        const QPoint at = panel->tabBar->tabRect(page).center();
        time(page == Properties::SoundPage ? "Properties tab Sound" : "Properties tab Properties",
             [&] { QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier, at); });
        EXPECT_EQ(panel->currentPage(), page);
    }
}

} // namespace
