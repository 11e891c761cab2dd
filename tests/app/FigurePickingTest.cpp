#include "MainWindowFixture.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <QAction>
#include <QMouseEvent>

namespace {

class FigurePicking : public MainWindowTest {
protected:
    // A left press and release of the move tool at a widget position.
    void click(QPointF at) {
        Viewer* viewer = window->viewer();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, viewer->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(viewer, &event);
        }
    }
};

// The end dots of a stick figure keep their size on screen: a press of the
// move tool grabs a hand from 10 pixels away at every zoom, and not from 13.
TEST_F(FigurePicking, MovePressGrabsAnEndWithinOneScreenTolerance) {
    Director* hub = Director::instance();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    ASSERT_TRUE(key);
    ASSERT_FALSE(key->figures.empty());
    const Figure figure = key->figures.back();
    const int hand = figure.segmentIndex(9);
    ASSERT_GE(hand, 0);
    const QPointF end =
        Utilities::instance().segmentPosition(figure, figure.segments[std::size_t(hand)]);
    window->moveToolPressed();

    for (const double zoom : {0.5, 1.0, 2.0}) {
        Viewer* viewer = window->viewer();
        viewer->setZoom(zoom);
        const QPointF onScreen = viewer->screenToScenePoint(end);
        hub->selection().selectedSegment = -1;
        click(onScreen + QPointF(-10, 0));
        EXPECT_EQ(hub->selection().selectedSegment, 9) << zoom;
        EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{figure.id}) << zoom;
        click(onScreen + QPointF(-13, 0));
        EXPECT_NE(hub->selection().selectedSegment, 9) << zoom;
    }
}

} // namespace
