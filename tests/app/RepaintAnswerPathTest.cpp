// How long the window takes from a user's action to the canvas's next
// finished paint over a key of 100 drawings: printed for a person to compare
// between builds, never asserted (the machine's load decides the figures).
#include "MainWindowFixture.h"
#include "StraightCubic.h"

#include "canvas/Viewer.h"
#include "color/ColorPickerPopup.h"
#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/Utilities.h"
#include "panels/Properties.h"
#include "panels/TopBar.h"
#include "widgets/IconicTabBar.h"

#include <QAbstractButton>
#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <iostream>

namespace {

// A drawing of eight wavy strokes about 100 scene units across from `at`.
Figure drawingAt(int id, QPointF at) {
    Figure figure;
    figure.id = id;
    figure.thickness = 3;
    figure.location = at;
    for (int i = 0; i < 8; ++i) {
        DrawingStroke stroke;
        for (int j = 0; j < 16; ++j)
            stroke.cubics.push_back(
                straightCubic(at + QPointF(6.25 * j, i * 6.0 + 2 * std::sin(j + i)),
                              at + QPointF(6.25 * (j + 1), i * 6.0 + 2 * std::sin(j + 1 + i))));
        addDrawingStroke(figure, std::move(stroke), &Utilities::instance());
    }
    return figure;
}

class RepaintAnswer : public MainWindowTest {
protected:
    Viewer* canvas() { return window->findChild<Viewer*>(); }

    // From the action to the end of the canvas's next paint; -1 when none
    // came within a second.
    qint64 untilPainted(const std::function<void()>& act) {
        bool painted = false;
        const QMetaObject::Connection done =
            QObject::connect(canvas(), &QOpenGLWidget::frameSwapped, [&] { painted = true; });
        QElapsedTimer clock;
        clock.start();
        act();
        while (!painted && clock.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(done);
        return painted ? clock.elapsed() : -1;
    }
    void report(const char* what, qint64 ms) {
        std::cout << "[repaint answer] " << what << ": "
                  << (ms < 0 ? std::string("no repaint") : std::to_string(ms) + " ms") << std::endl;
    }
};

TEST_F(RepaintAnswer, ToolPopupTabAndSelection) {
    Director* hub = Director::instance();
    Frame& key = hub->layers.front().frames[0];
    key.figures.clear();
    for (int i = 0; i < 100; ++i) {
        key.figures.push_back(
            drawingAt(100 + i, QPointF((i % 10) * 150.0 - 750, (i / 10) * 100.0 - 500)));
        hub->buildFigure(key, 0, 100 + i);
    }
    tellSceneFramesChanged();
    hub->redrawCanvasAndTimeline();
    Viewer* viewer = canvas();
    ASSERT_NE(viewer, nullptr);
    untilPainted([viewer] { viewer->update(); });
    untilPainted([viewer] { viewer->update(); });

    report("tool switch", untilPainted([this] { window->drawToolPressed(); }));
    TopBar* bar = window->topBar();
    QAbstractButton* swatch = bar->button(24);
    ASSERT_TRUE(swatch && swatch->isVisible());
    report("stroke popup first open",
           untilPainted([swatch] { QTest::mouseClick(swatch, Qt::LeftButton); }));
    bar->strokePopup()->closePopup();
    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    const int tab = panel->currentPage() == 1 ? 0 : 1;
    report("a Properties tab", untilPainted([panel, tab] {
               QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier,
                                 panel->tabBar->tabRect(tab).center());
           }));
    window->moveToolPressed();
    untilPainted([viewer] { viewer->update(); });
    // On the first stroke of the drawing in the middle of the grid.
    const QPoint onDrawing = viewer->screenToScenePoint(QPointF(-750 + 5 * 150 + 30, 0)).toPoint();
    report("selecting a figure", untilPainted([viewer, onDrawing] {
               QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, onDrawing);
           }));
}

} // namespace
