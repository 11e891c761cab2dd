// Motion paths held by the stop-motion host, the free-hand recorder, the
// timing graph and the path panel's playback.
#include "core/frames/Interpolation.h"
#include "core/frames/SpeedCurves.h"
#include "geometry/CubicFitting.h"
#include "io/XmlReader.h"
#include "io/XmlWriter.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSections.h"
#include "stopmotion/paths/GraphWidget.h"
#include "stopmotion/paths/MotionPathPanel.h"
#include "stopmotion/paths/PathFreeDraw.h"
#include "widgets/SliderEdit.h"

#include <QAction>
#include <QComboBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests motion paths in the host's list, in the free-hand recorder, in the timing graph and in the
// panel's threaded playback. The host is one object shared by graph, panel and tests, so its
// fixture empties it before and after each test. The graph and panel fixtures build on that one
// and run its SetUp before making their widget. Edits made through a widget are checked on the
// host or on the widget's own points, and playback is followed through the host's pathsChanged
// signal.
MotionPath linePath(double x0, double x1) {
    MotionPath path;
    path.type = LineMotionPath;
    path.setPoints({QPointF(x0, 0), QPointF(x1, 0)});
    return path;
}

class MotionPathHostTest : public ::testing::Test {
protected:
    void SetUp() override { host->clearPaths(); }
    void TearDown() override {
        host->clearPaths();
        // The panel tests raise the frame rate and playback hides the live view. Both belong to
        // the shared host, so they are put back for the tests that follow.
        host->framesPerSecond = 12.0;
        host->setShowLiveView(true);
    }
    StopMotionHost* host = StopMotionHost::instance();
};

TEST_F(MotionPathHostTest, AddSelectDeleteAndClear) {
    QStringList order;
    // Declared after order and therefore destroyed before it, which ends both connections in time.
    // The clearPaths in TearDown would otherwise write into a list that is gone.
    QObject listener;
    QObject::connect(host, &StopMotionHost::pathsChanged, &listener,
                     [&] { order << QStringLiteral("paths"); });
    QObject::connect(host, &StopMotionHost::newPathSelected, &listener,
                     [&](int i) { order << QStringLiteral("select %1").arg(i); });

    host->addPath(MotionPath());
    EXPECT_TRUE(host->paths().empty()) << "a path without points is ignored";
    EXPECT_TRUE(order.isEmpty());

    for (double x : {10.0, 20.0, 30.0})
        host->addPath(linePath(0, x));
    // The list has to be announced before the selection, so that whoever handles the selection can
    // already look the path up.
    EXPECT_EQ(order.mid(0, 2), (QStringList{"paths", "select 0"}));
    // Every added path becomes the selected one, and the delete command is aimed at it.
    EXPECT_EQ(host->selectedPath, 2);
    EXPECT_EQ(host->deleteTarget, StopMotionHost::DeleteSelectedPath);

    host->selectPath(1);
    ASSERT_TRUE(host->deleteSelectedPath());
    ASSERT_EQ(host->paths().size(), 2u);
    EXPECT_EQ(host->paths()[1].points[1].x(), 30.0) << "the third path moved down";
    EXPECT_EQ(host->selectedPath, -1);
    EXPECT_FALSE(host->deleteSelectedPath());
    // Index 7 lies beyond the two paths left, and the deletion has to refuse it without reaching
    // past the end.
    host->selectPath(7);
    EXPECT_FALSE(host->deleteSelectedPath()) << "a stale index";

    order.clear();
    host->clearPaths();
    EXPECT_EQ(order, (QStringList{"paths", "select -1"}));
    order.clear();
    host->clearPaths();
    EXPECT_TRUE(order.isEmpty()) << "nothing to clear";
}

TEST_F(MotionPathHostTest, TheProjectElementRoundTripsThroughTheHost) {
    host->addPath(linePath(120, 400));
    MotionPath free;
    free.setPoints({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    free.rawPoints = {{1, 1}, {4, 4}};
    free.stepCount = 4;
    free.color = QColor(0, 128, 255);
    host->addPath(free);
    const auto written = [](const StopMotionSections& sections) {
        QByteArray bytes;
        XmlWriter writer(&bytes);
        writeStopMotionSectionsXml(writer, sections);
        // The bytes are returned while the writer is still alive, so whatever it holds back has to
        // be pushed out first.
        writer.flush();
        return bytes;
    };
    StopMotionSections saved;
    saved.paths = host->paths();
    saved.hasPaths = true;
    XmlReader reader(written(saved));
    ASSERT_TRUE(reader.readNextStartElement());
    StopMotionSections read;
    ASSERT_TRUE(readStopMotionSectionXml(reader, read, QStringLiteral("/films/walk.vxproj")));
    EXPECT_TRUE(read.hasPaths);
    EXPECT_EQ(read.paths, saved.paths);

    host->clearPaths();
    // clearPaths announces a selection of its own, so the spy starts after it. setPaths must then
    // send exactly one signal, carrying -1 for no selection.
    QSignalSpy selected(host, &StopMotionHost::newPathSelected);
    host->setPaths(read.paths);
    ASSERT_EQ(host->paths().size(), 2u);
    EXPECT_EQ(host->paths()[0].points, linePath(120, 400).points);
    EXPECT_EQ(host->paths()[1].rawPoints, free.rawPoints);
    EXPECT_EQ(host->paths()[1].color, free.color);
    EXPECT_EQ(host->paths()[1].stepCount, 4);
    EXPECT_EQ(host->selectedPath, -1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.front().front().toInt(), -1);

    // A project that had the element keeps it empty; one without has none.
    StopMotionSections empty;
    empty.hasPaths = true;
    EXPECT_EQ(written(empty), QByteArray("<Drawings/>"));
    EXPECT_TRUE(written(StopMotionSections()).isEmpty());
}

// ---- Free-hand capture

TEST(PathFreeDraw, RepeatsAndCloseSamplesAddNothing) {
    PathFreeDraw draw;
    draw.beginStroke({0, 0});
    // (0.5, 0.5) lies about 0.71 units from the start and (1, 0) exactly one, both under the 2
    // that a new sample needs, so only the first point is kept.
    for (int i = 0; i < 5; ++i)
        draw.addPoint({0.5, 0.5});
    draw.addPoint({1, 0});
    draw.finishStroke();
    EXPECT_EQ(draw.samples().size(), 1u) << "every point within 2 units of the first";
    EXPECT_TRUE(draw.curvePoints().isEmpty()) << "a single sample fits nothing";
    draw.clear();
    EXPECT_TRUE(draw.samples().empty());
}

TEST(PathFreeDraw, AnLStrokeKeepsItsCorner) {
    PathFreeDraw draw;
    draw.beginStroke({0, 0});
    for (int x = 10; x <= 300; x += 10)
        draw.addPoint({double(x), 0});
    for (int y = 10; y <= 300; y += 10)
        draw.addPoint({300, double(y)});
    draw.finishStroke();
    const std::vector<QPointF>& samples = draw.samples();
    ASSERT_GT(samples.size(), 20u);
    // Neighbouring samples keep at least 2 units between them; the 1e-9 only allows for
    // floating-point rounding.
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_GE(QLineF(samples[i - 1], samples[i]).length(), 2.0 - 1e-9);
    const QList<QPointF>& curve = draw.curvePoints();
    ASSERT_GT(curve.size(), 4);
    // The curve holds three points per knot, the knot in the middle, so knots sit at 1, 4, 7 and
    // so on and the last one at size() - 2. The checks below rely on this.
    ASSERT_EQ(curve.size() % 3, 0);
    // A knot stays near the corner, smoothed by a few units at most.
    double nearest = 1e9;
    for (qsizetype k = 1; k < curve.size(); k += 3)
        nearest = std::min(nearest, QLineF(curve[k], QPointF(300, 0)).length());
    EXPECT_LT(nearest, 15.0);
    EXPECT_NEAR(curve[1].x(), 0, 3);
    EXPECT_NEAR(curve[curve.size() - 2].y(), 300, 3);
}

TEST(CubicFitting, CornersOfChains) {
    // 41 points, 3 units apart, from (0, 0) to (120, 0). Both ends of a chain are reported as
    // corners, so a straight one gives 0 and 40.
    std::vector<QPointF> straight;
    for (int i = 0; i <= 40; ++i)
        straight.emplace_back(i * 3.0, 0);
    EXPECT_EQ(detectChainCorners(straight, 50, 10, 0.5), (std::vector<int>{0, 40}));
    std::vector<QPointF> bent = straight;
    // Starts at 1 because (120, 0) is already the last point of the straight part. The bend
    // therefore keeps index 40 and the chain ends at 80.
    for (int i = 1; i <= 40; ++i)
        bent.emplace_back(120, i * 3.0);
    EXPECT_EQ(detectChainCorners(bent, 50, 10, 0.5), (std::vector<int>{0, 40, 80}));
    EXPECT_TRUE(detectChainCorners({}, 50, 10, 0.5).empty());
}

// ---- Timing graph

class GraphTest : public MotionPathHostTest {
protected:
    void SetUp() override {
        MotionPathHostTest::SetUp();
        graph = std::make_unique<GraphWidget>();
        // 500 pixels for a range of 1000 make one drawing unit about two graph units. The
        // distances in these tests rest on that: 8 graph units are 4 drawing units.
        graph->resize(500, 500);
        graph->setRanges(1000, 1000);
        graph->setPoints(timingCurveForPreset(Linear));
    }
    // Takes graph coordinates. Rounding to whole pixels can shift the press by about a graph unit
    // along each axis, so positions that come from a click are compared with a tolerance.
    void press(const QPointF& graphPos) {
        QTest::mousePress(graph.get(), Qt::LeftButton, Qt::NoModifier,
                          graph->toWidget(graphPos).toPoint());
    }
    void release(const QPointF& graphPos) {
        QTest::mouseRelease(graph.get(), Qt::LeftButton, Qt::NoModifier,
                            graph->toWidget(graphPos).toPoint());
    }
    std::unique_ptr<GraphWidget> graph;
};

TEST_F(GraphTest, ClickAddsAKnotAndDeleteRemovesIt) {
    // In these ten points the end knots sit at 3 and 6, with their handles beside them. A new knot
    // brings two handles, which makes 13; it takes index 6 and moves the last knot to 9.
    ASSERT_EQ(graph->points().size(), 10);
    QSignalSpy added(graph.get(), &GraphWidget::controlPointAdded);
    press({500, 500});
    release({500, 500});
    ASSERT_EQ(added.count(), 1);
    ASSERT_EQ(graph->points().size(), 13);
    EXPECT_EQ(graph->selectedPoint(), 6);
    EXPECT_NEAR(graph->points()[6].x(), 500, 8);

    // A press on the new knot selects it for the Delete command.
    press(graph->points()[6]);
    EXPECT_EQ(graph->selectedPoint(), 6);
    EXPECT_EQ(host->deleteTarget, StopMotionHost::DeleteGraphPoint);
    release(graph->points()[6]);
    // The deletion is asked of the host and carried out in the graph. It leaves nothing selected,
    // which is why a second call returns false.
    EXPECT_TRUE(host->deleteSelectedPathPoint());
    EXPECT_EQ(graph->points().size(), 10);
    EXPECT_EQ(graph->selectedPoint(), -1);
    EXPECT_FALSE(host->deleteSelectedPathPoint()) << "nothing selected any more";
}

TEST_F(GraphTest, PressesSelectWithinFourDrawingUnits) {
    // The out-handle of the first knot sits at (330, 330): drawing (164, 165).
    const QPointF handle = graph->points()[4];
    press(handle + QPointF(0, 8)); // 4 drawing units
    EXPECT_EQ(graph->selectedPoint(), 4);
    // Ends the first press, so that the next one is not taken as part of the same drag.
    release(handle);
    press(handle + QPointF(0, 10)); // 5 units: an insertion attempt instead
    EXPECT_NE(graph->selectedPoint(), 4);
}

TEST_F(GraphTest, KnotsKeepTheirSpacingAndDeleteResetsTheEnds) {
    press({500, 500});
    release({500, 500});
    ASSERT_EQ(graph->selectedPoint(), 6);
    QSignalSpy changed(graph.get(), &GraphWidget::controlPointChanged);
    const QPointF knot = graph->points()[6];
    press(knot);
    const QPointF to = graph->toWidget({990, knot.y()}).toPoint();
    // A move presses no button itself, hence NoButton; the LeftButton among the held buttons is
    // what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, to, graph->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(graph.get(), &move);
    release({990, knot.y()});
    // The drag aims at 990, but the last knot is at 1000 and knots stay 20 apart, so the knot
    // stops at 980. The limit sets the value, not the mouse pixel, so it can be compared tightly.
    EXPECT_NEAR(graph->points()[6].x(), 1000 - 20, 1e-6) << "20 units before the last knot";
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_FALSE(changed.back().front().toBool()) << "the release reports the end of the drag";

    QList<QPointF> bent = graph->points();
    // Moves the first knot off its corner. Removing point 4, its out-handle, then puts the knot
    // back to (0, 0) and the handle to (63, 63), because an end knot can be reset but not removed.
    bent[0] = bent[1] = bent[2] = bent[3] = QPointF(0, 200);
    graph->setPoints(bent);
    EXPECT_TRUE(graph->removeControlPoint(4));
    EXPECT_EQ(graph->points()[3], QPointF(0, 0));
    EXPECT_EQ(graph->points()[4], QPointF(63, 63));
    EXPECT_EQ(graph->points().size(), 13) << "an end reset removes nothing";
    EXPECT_FALSE(graph->removeControlPoint(-1));
}

// ---- Panel and playback

class PanelTest : public MotionPathHostTest {
protected:
    void SetUp() override {
        MotionPathHostTest::SetUp();
        // Made before the path is added, so the panel learns of the path through the host's
        // signals.
        panel = std::make_unique<MotionPathPanel>();
        MotionPath path = linePath(0, 900);
        path.stepCount = 4;
        host->addPath(path);
        // Ten times the 12 that TearDown restores, which keeps the playback short.
        host->framesPerSecond = 120;
        // pathsChanged also reports edits, so steps are recorded only while playback runs. The
        // check on selectedPath keeps paths()[0] from being read once the list has been cleared.
        QObject::connect(host, &StopMotionHost::pathsChanged, &listener, [this] {
            if (host->pathPlaybackRunning && host->selectedPath >= 0)
                steps.push_back(host->paths()[0].currentStep);
        });
    }
    void TearDown() override {
        // The panel goes first, so that its playback thread has ended before the paths are
        // cleared.
        panel.reset();
        MotionPathHostTest::TearDown();
    }
    void waitForEnd() {
        // The thread's end reaches the panel last and gives the live view back.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !host->pathPlaybackRunning && !panel->isPlaybackThreadRunning() &&
                       host->showLiveView;
            },
            10000));
    }
    std::unique_ptr<MotionPathPanel> panel;
    QObject listener;
    std::vector<int> steps;
};

TEST_F(PanelTest, PlayReverseLoopAndStop) {
    EXPECT_TRUE(panel->graphFrame()->isVisibleTo(panel.get()));
    panel->playAction()->trigger();
    EXPECT_FALSE(host->showLiveView) << "hidden while the path plays";
    waitForEnd();
    // A stepCount of 4 runs from 0 to 3. The return to step 0 afterwards is not part of the
    // recorded run.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(host->showLiveView);
    EXPECT_EQ(host->paths()[0].currentStep, 0);

    steps.clear();
    panel->playReverseAction()->trigger();
    waitForEnd();
    EXPECT_EQ(steps, (std::vector<int>{3, 2, 1, 0}));

    steps.clear();
    panel->loopAction()->trigger();
    // A loop does not end by itself, so the test waits for a number of steps and has to stop it
    // before waitForEnd. The list keeps growing meanwhile, so only its first six entries are
    // compared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return steps.size() >= 7; }, 10000));
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 6),
              (std::vector<int>{0, 1, 2, 3, 0, 1}))
        << "loop wraps forward, also after a reverse play";
    panel->stopAction()->trigger();
    waitForEnd();
    EXPECT_EQ(host->paths()[0].currentStep, 0);
}

TEST_F(PanelTest, ClosingWhilePlayingStopsTheThread) {
    panel->loopAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return steps.size() >= 2; }, 10000));
    // Destroys the panel in the middle of a loop. The steps are cleared after that, and qWait(0)
    // runs the event loop once, so a step still delivered by the old playback would show up in the
    // list.
    panel.reset();
    steps.clear();
    QTest::qWait(0);
    EXPECT_TRUE(steps.empty());
}

TEST_F(PanelTest, StepsPresetsAndCustomCurves) {
    // A path with 0 steps has nothing to time or play, so both the graph and the playback row go;
    // any count above that, such as 10, brings the row back.
    panel->stepsEdit()->setValueAndNotify(0);
    EXPECT_EQ(host->paths()[0].stepCount, 0);
    EXPECT_FALSE(panel->graphFrame()->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->playbackRow()->isVisibleTo(panel.get()));
    panel->stepsEdit()->setValueAndNotify(10);
    EXPECT_TRUE(panel->playbackRow()->isVisibleTo(panel.get()));

    QComboBox* presets = panel->presetCombo();
    // Entries are found by the preset number stored with them and not by position or text; Custom
    // carries -1.
    presets->setCurrentIndex(presets->findData(int(EaseIn)));
    EXPECT_EQ(host->paths()[0].interpPoints, timingCurveForPreset(EaseIn));
    presets->setCurrentIndex(presets->findData(-1));
    EXPECT_EQ(host->paths()[0].interpPoints, timingCurveForPreset(EaseIn))
        << "Custom changes nothing";

    // A path whose curve is the preset within 0.75 shows it when selected.
    QList<QPointF> near = timingCurveForPreset(EaseIn);
    // Half a unit on each axis stays within the 0.75. The further 2 units added below make it 2.5
    // in x, which no longer counts as the preset.
    near[4] += QPointF(0.5, -0.5);
    host->setSelectedPathInterpPoints(near, false);
    // The combo box is matched to the curve when a path is selected, so path 0 is selected again
    // after each change of its points.
    host->selectPath(0);
    EXPECT_EQ(presets->currentData().toInt(), int(EaseIn));
    near[4] += QPointF(2, 0);
    host->setSelectedPathInterpPoints(near, false);
    host->selectPath(0);
    EXPECT_EQ(presets->currentData().toInt(), -1);
    EXPECT_EQ(panel->stepsEdit()->editValue(), 10);
}

} // namespace
