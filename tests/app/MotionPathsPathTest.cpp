// Timing paths drawn on the canvas, shaped in the "Motion Paths" window,
// played, deleted and kept in the project.
#include "CanvasPathTest.h"
#include "CommandLookup.h"

#include "TestEnvironment.h"
#include "canvas/CanvasTestSupport.h"
#include "core/Commands.h"
#include "core/frames/Interpolation.h"
#include "core/frames/SpeedCurves.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/paths/MotionPathPanel.h"
#include "stopmotion/paths/MotionPathWindow.h"
#include "widgets/SliderEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The path host is a singleton, so paths drawn in one test would still be there in the next.
// Clearing them is part of every teardown.
class MotionPathsPathTest : public CanvasPathTest {
protected:
    // The panel is hidden and the paths are cleared first, while the window is still there. The
    // base class takes its own things down last.
    void TearDown() override {
        window->setMotionPathPanelVisible(false);
        host->clearPaths();
        CanvasPathTest::TearDown();
    }
    StopMotionHost* host = StopMotionHost::instance();
};

TEST_F(MotionPathsPathTest, APathIsDrawnTimedPlayedDeletedAndSaved) {
    Director* hub = Director::instance();
    // The tests count paths and address them by index, so they start from an empty list.
    host->clearPaths();
    command("motion_path_panel_toggle")->trigger();
    MotionPathWindow* pathWindow = window->motionPathWindow();
    ASSERT_TRUE(pathWindow->isVisible());
    ASSERT_TRUE(host->pathsOverlayVisible);
    // Opening the window shows the overlay but picks no drawing tool yet.
    EXPECT_EQ(host->activePathTool, StopMotionHost::Bypass);
    MotionPathPanel* panel = pathWindow->panel();
    auto* toggle = panel->findChild<QWidget*>(QStringLiteral("MotionPathToolsToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isEnabled());

    // A line dragged on the canvas becomes the selected path.
    command("stopmotion_path_line")->trigger();
    ASSERT_EQ(host->activePathTool, StopMotionHost::Line);
    // The first point is the press and the last one the release. The middle point only keeps the
    // drag going: a line stores just its two ends.
    dragThrough({{-300, -100}, {0, -100}, {300, -100}});
    ASSERT_EQ(host->paths().size(), 1u);
    EXPECT_EQ(host->selectedPath, 0);
    // A copy, so these checks do not depend on later changes to the host's path.
    const MotionPath drawn = host->paths().front();
    EXPECT_EQ(drawn.type, LineMotionPath);
    EXPECT_NEAR(drawn.points[0].x(), -300, 1);
    EXPECT_NEAR(drawn.points[1].x(), 300, 1);
    EXPECT_EQ(drawn.stepMarks.size(), 11u) << "the canvas rebuilt its marks";
    ASSERT_TRUE(panel->playbackRow()->isVisible());

    // Its timing: "Ease In" over 10 steps.
    QComboBox* presets = panel->presetCombo();
    // `findText` gives -1 for an unknown name, which would leave no preset selected. The
    // comparison of the curve below would then fail.
    presets->setCurrentIndex(presets->findText(QStringLiteral("Ease In")));
    panel->stepsEdit()->setValueAndNotify(10);
    EXPECT_EQ(host->paths().front().interpPoints, timingCurveForPreset(EaseIn));
    const std::vector<MotionPathStepMark> marks = host->paths().front().stepMarks;
    // Ten steps have eleven marks, as both the start and the end are marked.
    ASSERT_EQ(marks.size(), 11u);
    // Compares the first gap with the one between marks 8 and 9. Evenly spaced marks would make
    // them equal and fail the check.
    EXPECT_LT(marks[1].position.x() - marks[0].position.x(),
              marks[9].position.x() - marks[8].position.x())
        << "eased in: short steps first";
    // Lets pending updates from the edits run before the canvas is painted and its pixels are
    // counted.
    QCoreApplication::processEvents();
    const QImage canvas = paintSettled(*window->viewer());
    canvas.save(QDir(pictureFolder()).filePath(QStringLiteral("motion-path-canvas.png")));
    int red = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor c = canvas.pixelColor(x, y);
            // The condition adds 1 for each strongly red pixel. The limits leave room for smoothed
            // edges, which are not pure red.
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    }
    EXPECT_GT(red, 200) << "the red path and its marks are drawn";
    pathWindow->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("motion-path-window.png")));

    // Played at the project's rate to the last step.
    std::vector<int> steps;
    // Declared before `listener`, so it outlives the connection that writes to it.
    QObject listener;
    QObject::connect(host, &StopMotionHost::pathsChanged, &listener, [&] {
        // The signal also comes for edits to a path, so steps are noted only while playback runs.
        if (host->pathPlaybackRunning)
            steps.push_back(host->paths().front().currentStep);
    });
    // A high rate keeps the test short: ten steps at 60 per second take about a sixth of a second.
    host->framesPerSecond = 60;
    panel->playAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // All three must hold: the running flag is off, the playback thread has ended and the
            // live view is back. Going on earlier would change paths while playback is still
            // finishing.
            return !host->pathPlaybackRunning && !panel->isPlaybackThreadRunning() &&
                   host->showLiveView;
        },
        10000));
    ASSERT_FALSE(steps.empty());
    // Steps count from 0, so the last of ten is 9.
    EXPECT_EQ(steps.back(), 9);
    host->framesPerSecond = 12;

    // A rectangle drawn next, then deleted with the Delete key.
    command("stopmotion_path_rect")->trigger();
    dragThrough({{100, 100}, {200, 150}, {250, 200}});
    ASSERT_EQ(host->paths().size(), 2u);
    EXPECT_EQ(host->paths()[1].type, RectangleMotionPath);
    EXPECT_EQ(host->selectedPath, 1);
    keyClick(Qt::Key_Delete);
    ASSERT_EQ(host->paths().size(), 1u);
    // Deleting leaves nothing selected. The selection does not move on to the line that remains.
    EXPECT_EQ(host->selectedPath, -1);

    // A free-hand stroke, a quarter circle, is fitted into a free path.
    command("stopmotion_path")->trigger();
    std::vector<QPointF> arc;
    // 61 points from (200, 0) to (0, 200). Point 30, for example, lies at 45 degrees, about (141,
    // 141).
    for (int i = 0; i <= 60; ++i) {
        const double a = M_PI / 2 * i / 60;
        arc.emplace_back(200 * std::cos(a), 200 * std::sin(a));
    }
    dragThrough(arc);
    ASSERT_EQ(host->paths().size(), 2u);
    // A reference into the host's list, so it must not be used after the Delete key removes the
    // path below.
    const MotionPath& free = host->paths()[1];
    EXPECT_EQ(free.type, FreeMotionPath);
    EXPECT_GT(free.points.size(), 4);
    // The stroke itself is kept beside the fitted points, so more than 20 of the 61 drawn
    // positions must still be there.
    EXPECT_GT(free.rawPoints.size(), 20u);
    EXPECT_EQ(free.stepMarks.size(), 11u);
    keyClick(Qt::Key_Delete);
    ASSERT_EQ(host->paths().size(), 1u);

    // The move tool drags the line by its body.
    command("stopmotion_path_move")->trigger();
    // The press at x = -150 lies on the line but away from both ends, so the whole line moves. It
    // goes down by 100, from y = -100 to y = 0.
    dragThrough({{-150, -100}, {-150, -50}, {-150, 0}});
    EXPECT_EQ(host->selectedPath, 0);
    EXPECT_NEAR(host->paths().front().points[0].y(), 0, 1);
    // Painted with the move tool, the selection shows its handles; the right
    // one stretches the line.
    paintSettled(*window->viewer());
    dragThrough({{300, 0}, {350, 0}, {400, 0}});
    EXPECT_NEAR(host->paths().front().points[1].x(), 400, 1);
    // The other end stays where it was, which tells stretching from moving.
    EXPECT_NEAR(host->paths().front().points[0].x(), -300, 1);
    // Puts the right end back to 300, the value expected after the project is reopened.
    dragThrough({{400, 0}, {350, 0}, {300, 0}});

    const QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("paths.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, project, false));
    hub->resetScene(1920, 1080);
    // Marked as unmodified so that opening the project does not first ask about saving the emptied
    // scene.
    hub->modified = false;
    // With the list empty, the path found after opening can only have come from the file.
    host->clearPaths();
    ASSERT_TRUE(hub->projectFiles().openProject(project)) << prompts.join('\n').toStdString();
    ASSERT_EQ(host->paths().size(), 1u);
    const MotionPath& loaded = host->paths().front();
    EXPECT_EQ(loaded.type, LineMotionPath);
    EXPECT_EQ(loaded.stepCount, 10);
    EXPECT_EQ(loaded.interpPoints.size(), timingCurveForPreset(EaseIn).size());
    EXPECT_NEAR(loaded.points[1].x(), 300, 1);
    EXPECT_NEAR(loaded.points[1].y(), 0, 1);
    // The marks fit the loaded step count again: ten steps, eleven marks.
    EXPECT_EQ(loaded.stepMarks.size(), 11u);
}

// The path window's tween presets are the speed curves: the overshooting and
// elastic presets are not offered, and "Stepped" holds the marks on four
// levels between its jumps.
TEST_F(MotionPathsPathTest, TheTweenPresetsGiveThePathItsSpeedCurve) {
    host->clearPaths();
    command("motion_path_panel_toggle")->trigger();
    MotionPathPanel* panel = window->motionPathWindow()->panel();
    command("stopmotion_path_line")->trigger();
    dragThrough({{-300, -100}, {0, -100}, {300, -100}});
    ASSERT_EQ(host->paths().size(), 1u);
    QComboBox* presets = panel->presetCombo();
    EXPECT_EQ(presets->count(), 13);
    // `findText` returns -1 for a text that is not in the list, so each of these presets must be
    // absent.
    for (const char* hidden : {"Back Out", "Back In", "Back In and Out", "Elastic Out", "Wiggle"})
        EXPECT_EQ(presets->findText(QString::fromLatin1(hidden)), -1) << hidden;

    presets->setCurrentIndex(presets->findText(QStringLiteral("Stepped")));
    panel->stepsEdit()->setValueAndNotify(12);
    EXPECT_EQ(host->paths().front().interpPoints, timingCurveForPreset(Stepped));
    // Folds the marks into distinct positions: a mark within 2 units of the last level belongs to
    // it. Marks at -300, -300 and -150, for instance, would give two levels.
    std::vector<int> levels;
    for (const MotionPathStepMark& mark : host->paths().front().stepMarks) {
        const int x = int(std::lround(mark.position.x()));
        if (levels.empty() || std::abs(levels.back() - x) > 2)
            levels.push_back(x);
    }
    EXPECT_EQ(levels.size(), 5u) << "four held levels and the end";

    // Selected again, the path shows the preset its curve is.
    presets->setCurrentIndex(presets->findText(QStringLiteral("Linear")));
    // "Linear" was chosen first, so the list has to change for the check to pass. The curve is set
    // on the host, past the list.
    host->setSelectedPathInterpPoints(timingCurveForPreset(Telegraph), false);
    // Selecting the path again makes the panel look up which preset matches its curve.
    host->selectPath(0);
    EXPECT_EQ(presets->currentText(), QStringLiteral("Telegraph"));
}

} // namespace
