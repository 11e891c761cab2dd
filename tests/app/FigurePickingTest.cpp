#include "MainWindowFixture.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/Timeline.h"

#include <QAction>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolButton>

#include <utility>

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
    // A new stick figure from the Figure menu, and where its hand (segment 9) ends.
    std::pair<Figure, QPointF> newStickFigure() {
        Director* hub = Director::instance();
        Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
        const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
        if (!key || key->figures.empty())
            return {};
        const Figure figure = key->figures.back();
        const int hand = figure.segmentIndex(9);
        if (hand < 0)
            return {};
        return {figure,
                Utilities::instance().segmentPosition(figure, figure.segments[std::size_t(hand)])};
    }
};

// The end dots of a stick figure keep their size on screen: a press of the
// move tool grabs a hand from 10 pixels away at every zoom, and not from 13.
TEST_F(FigurePicking, MovePressGrabsAnEndWithinOneScreenTolerance) {
    Director* hub = Director::instance();
    const auto [figure, end] = newStickFigure();
    ASSERT_FALSE(figure.segments.empty());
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

// A figure on a layer other than the current one: a press on it picks
// nothing and the status bar names its layer; with Scene -> "Pick Across
// Layers" on, the same press picks it and makes its layer current.
TEST_F(FigurePicking, APressOnAnotherLayersFigureNamesItsLayer) {
    Director* hub = Director::instance();
    const auto [figure, end] = newStickFigure();
    ASSERT_FALSE(figure.segments.empty());
    hub->layers.front().name = QStringLiteral("Puppet");
    QToolButton* add = nullptr;
    for (QToolButton* button : window->timeline()->advancedTimeline()->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Add Content Layer"))
            add = button;
    ASSERT_NE(add, nullptr);
    add->click();
    ASSERT_EQ(hub->layers.size(), 2u);
    ASSERT_EQ(hub->currentLayer, 1);
    window->moveToolPressed();
    hub->selection().selectedFigureIds.clear();

    const QPointF onScreen = window->viewer()->screenToScenePoint(end);
    click(onScreen);
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_EQ(hub->currentLayer, 1);
    const QString said = window->statusBar()->currentMessage();
    EXPECT_TRUE(said.contains(QStringLiteral("\"Puppet\""))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Pick Across Layers"))) << said.toStdString();

    // A press on empty canvas says nothing of layers.
    window->statusBar()->clearMessage();
    click(onScreen + QPointF(300, 0));
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());

    QAction* across = Commands::instance()->find(QStringLiteral("pick_across_layers"));
    across->trigger();
    ASSERT_TRUE(hub->selection().pickAcrossLayers);
    click(onScreen);
    hub->selection().pickAcrossLayers = false;
    EXPECT_EQ(hub->currentLayer, 0);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{figure.id});
}

} // namespace
