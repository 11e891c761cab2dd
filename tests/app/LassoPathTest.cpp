// The lasso in the real window: a Control or Shift drag that starts on empty
// canvas, with a tool that leaves such a press alone, shows its line while
// the button is down and selects what it encloses on release.
#include "CanvasPathTest.h"

#include "canvas/CanvasTestSupport.h"

#include "core/Commands.h"
#include "core/figures/SelectionService.h"

#include <QAction>

#include <cmath>

namespace {

using LassoPath = CanvasPathTest;

std::vector<QPointF> loopAround(QPointF centre, double radius) {
    std::vector<QPointF> points;
    for (int i = 0; i <= 40; ++i) {
        const double a = i * 2 * M_PI / 40;
        points.push_back(centre + radius * QPointF(std::cos(a), std::sin(a)));
    }
    return points;
}

TEST_F(LassoPath, AModifiedDragFromEmptyCanvasShowsItsLineAndSelectsWhatItEncloses) {
    Director* hub = Director::instance();
    Viewer& viewer = *window->viewer();
    // Shift gathers figures by their origins, Control segments by their ends;
    // both keys together start no lasso.
    struct Case {
        const char* tool;
        Qt::KeyboardModifiers modifiers;
        bool figures;
        bool segments;
    };
    for (const Case& c :
         {Case{"move_tool", Qt::ShiftModifier, true, false},
          Case{"edit_tool", Qt::ShiftModifier, true, false},
          Case{"move_tool", Qt::ControlModifier, false, true},
          Case{"edit_tool", Qt::ControlModifier, false, true},
          Case{"move_tool", Qt::ControlModifier | Qt::ShiftModifier, false, false}}) {
        SCOPED_TRACE(std::string(c.tool) + " " + std::to_string(int(c.modifiers)));
        setUpLayers(*hub, {{{0, {discFigure(5, {0, 0}, 10, Qt::red)}}}});
        Commands::instance()->find(QString::fromLatin1(c.tool))->trigger();
        hub->selection().selectedFigureIds.clear();
        hub->selection().selectedSegmentPairs.clear();
        const std::vector<QPointF> loop = loopAround({0, 0}, 150);

        sendCanvasMouse(viewer, QEvent::MouseButtonPress, loop.front(), Qt::LeftButton,
                        c.modifiers);
        for (std::size_t i = 1; i < loop.size(); ++i)
            sendCanvasMouse(viewer, QEvent::MouseMove, loop[i], Qt::LeftButton, c.modifiers);
        const QRgb onTheLine = pixelAtScene(viewer, paintSettled(viewer), loop[10]);
        EXPECT_EQ(colourNear(onTheLine, Qt::darkGray, 40), c.figures || c.segments)
            << QColor(onTheLine).name().toStdString();
        sendCanvasMouse(viewer, QEvent::MouseButtonRelease, loop.back(), Qt::NoButton, c.modifiers);

        EXPECT_EQ(hub->selection().selectedFigureIds == std::vector<int>{5}, c.figures);
        EXPECT_EQ(!hub->selection().selectedSegmentPairs.empty(), c.segments);
        // The line goes with the release.
        const QRgb after = pixelAtScene(viewer, paintSettled(viewer), loop[10]);
        EXPECT_FALSE(colourNear(after, Qt::darkGray, 40)) << QColor(after).name().toStdString();
    }
}

} // namespace
