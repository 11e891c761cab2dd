// The program as a user meets it: the start-up dialog, a new scene, the view,
// keys and a tween, playback, saving, closing and reopening, all through the
// real main window.
#include "FocusWait.h"

#include "EndToEndShell.h"
#include "app/StartupLabel.h"
#include "app/StartupPopup.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "panels/Controls.h"
#include "project/ProjectFileService.h"
#include "settings/SceneDefaults.h"
#include "timeline/FrameViewer.h"
#include "timeline/Timeline.h"
#include "widgets/SegmentedToggle.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

// Both radii are in scene units, and the probes below are built from them: the hanging arm's
// centre lies 70 + 30 = 100 below the body's centre.
constexpr double bodyRadius = 70;
constexpr double armRadius = 30;
// The two colours and the paper differ by far more than the tolerances of near() in at least one
// channel, so a probe cannot match two of them.
const QColor bodyColour(220, 60, 40);
const QColor armColour(40, 70, 220);
const QColor paperColour = endToEndPaper;

// A body disc with an arm disc hanging from its bottom: the arm is the child
// segment that gets rotated.
Figure puppet(QPointF centre) {
    Figure figure = discFigure(1, centre, bodyRadius, bodyColour);
    // The arm starts as a copy of the body's segment, so it is a disc as well; its id, parent, end
    // and colour then have to be replaced.
    Segment arm = figure.segments.front();
    arm.id = 2;
    arm.parent = 1;
    arm.dx = 0;
    arm.dy = 2 * armRadius;
    // Angle and length are derived from dx and dy, so this comes after both are set.
    arm.updateAngleAndLength();
    arm.setFillColor(armColour);
    figure.segments.push_back(arm);
    // The copy still carries the body's path. It is replaced last, when the arm is in the figure
    // and its end is final.
    figure.segments.back().shape = Utilities::instance().segmentPath(figure, arm);
    return figure;
}

// Each channel is compared on its own and alpha is ignored. With the default tolerance a red of
// 220 accepts 196 to 244.
bool near(QRgb pixel, QColor colour, int tolerance = 24) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

QString describe(QRgb pixel) {
    return QColor(pixel).name();
}

QByteArray fileBytes(const QString& path) {
    // A file that cannot be opened and an empty one both give an empty array, so the test checks
    // for content before it compares.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    // `buttons` is the state after the event, as Qt reports it: a press includes its button, a
    // release no longer does. The event is delivered at once, not queued.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void drag(QWidget* widget, Qt::MouseButton button, QPointF from, QPointF to) {
    sendMouse(widget, QEvent::MouseButtonPress, from, button, button);
    // Four even moves, the last one on the target: a drag over 600 goes by 150, 300, 450 and 600.
    // A move names no button of its own but keeps the held one in the state.
    for (int step = 1; step <= 4; ++step)
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::NoButton, button);
    sendMouse(widget, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

// Where each frame puts the figure and its segments, in order.
std::vector<QPointF> posesOf(Director& hub, int frames) {
    // Each figure gives its location and then one point for each segment, so the puppet with its
    // two segments gives three points a frame.
    std::vector<QPointF> points;
    for (int frame = 0; frame < frames; ++frame) {
        for (const Figure& figure : hub.frames().getFiguresAt(frame, 0)) {
            points.push_back(figure.location);
            for (const Segment& segment : figure.segments)
                points.emplace_back(segment.dx, segment.dy);
        }
    }
    return points;
}

// The file keeps six significant digits.
void expectSamePoses(const std::vector<QPointF>& actual, const std::vector<QPointF>& expected) {
    // The sizes have to agree before the loop indexes both lists.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        // Six digits turn 1234.567 into 1234.57, which is 0.003 off and within the margin.
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 0.01) << "point " << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 0.01) << "point " << i;
    }
}

// Commands and mouse events drive the real window, while the helpers here read back pixels, stored
// keys and the title.
class EndToEnd : public EndToEndShell {
protected:
    void trigger(const char* id) { Commands::instance()->find(QString::fromLatin1(id))->trigger(); }

    // The canvas as painted at the playhead.
    QImage canvasPicture() {
        Viewer* viewer = window->viewer();
        // A fixed three rounds, with events run between the paints, so that work queued by one
        // paint can show in the next.
        for (int i = 0; i < 3; ++i) {
            paintCanvas(*viewer);
            QCoreApplication::processEvents();
        }
        return readCanvas(*viewer);
    }
    QRgb pixelAt(const QImage& picture, QPointF scenePoint) {
        // screenToScenePoint() takes the scene point to the widget here, and the device pixel
        // ratio takes it on to the picture. At a ratio of 2 the widget point (100, 50) reads pixel
        // (200, 100).
        const QPointF widget = window->viewer()->screenToScenePoint(scenePoint) *
                               window->viewer()->devicePixelRatioF();
        return picture.pixel(int(widget.x()), int(widget.y()));
    }
    void showFrame(int frame) {
        hub->setPlayheadFrame(frame, true, false);
        QCoreApplication::processEvents();
    }
    // The figure of the key at the frame, as stored.
    Figure keyFigure(int frame) { return hub->layers.front().frames.at(frame).figures.front(); }

    QString title() const { return window->windowTitle(); }
    // Shortcuts reach only the active window.
    void activate() { EXPECT_TRUE(focusAndWait(window->viewer())); }

    // Holds the saved project and is removed from the disk with the fixture.
    QTemporaryDir folder;
};

TEST_F(EndToEnd, NewSceneAnimatedPlayedSavedAndReopened) {
    // ---- Start: the start-up dialog's "New", in the advanced timeline.
    QSize chosen;
    // Set before the start-up runs, since the dialog is answered from within that call. The size
    // is copied out there, while the dialog still exists.
    answer = [&chosen](QDialog& dialog) {
        auto& popup = static_cast<StartupPopup&>(dialog);
        popup.timelineToggle()->setCurrentIndex(1);
        popup.newProjectButton()->click();
        chosen = QSize(popup.sceneWidth, popup.sceneHeight);
        return popup.result();
    };
    window->runDeferredStartup();
    ASSERT_EQ(dialogs, QStringList{QStringLiteral("StartupPopup")});
    EXPECT_EQ(sceneSize(), chosen);
    EXPECT_EQ(title(), QStringLiteral("Vexlora - Untitled"));
    ASSERT_EQ(hub->layers.size(), 1u);
    EXPECT_EQ(hub->layers.front().frames.at(0).tweenType, Hold) << "the default preset";

    const QPointF start(-600, 0);
    ASSERT_GE(hub->clips().addFigure(puppet(start), true, 0, true, false, false, false, -1), 0);
    EXPECT_EQ(title(), QStringLiteral("Vexlora - Untitled*"));
    {
        const QImage picture = canvasPicture();
        EXPECT_TRUE(near(pixelAt(picture, QPointF(600, -400)), paperColour))
            << "the default background, got "
            << describe(pixelAt(picture, QPointF(600, -400))).toStdString();
        EXPECT_TRUE(near(pixelAt(picture, start), bodyColour))
            << describe(pixelAt(picture, start)).toStdString();
    }

    // ---- Navigate: wheel zoom, middle-button pan, rotation, reset.
    Viewer* viewer = window->viewer();
    // The fitted view is remembered so that the resets below can be checked against it.
    const double fitZoom = viewer->frameView.zoom;
    const QPointF fitOffset = viewer->viewOffset;
    const QPointF centre(viewer->width() / 2.0, viewer->height() / 2.0);
    // An angle delta of 120 is one notch of a common wheel, which has to zoom in by a tenth.
    QWheelEvent wheel(centre, viewer->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer, &wheel);
    EXPECT_NEAR(viewer->frameView.zoom, fitZoom * 1.1, 1e-9);
    // The zoom may move the offset too, so the pan is measured from here and not from the fitted
    // view.
    const QPointF zoomedOffset = viewer->viewOffset;
    drag(viewer, Qt::MiddleButton, centre, centre + QPointF(60, 40));
    EXPECT_NEAR(viewer->viewOffset.x() - zoomedOffset.x(), 60, 1);
    EXPECT_NEAR(viewer->viewOffset.y() - zoomedOffset.y(), 40, 1);
    trigger("rotate_view_right");
    EXPECT_NE(viewer->frameView.viewRotation, 0.0);
    trigger("reset_view_rotation");
    trigger("reset_viewer");
    EXPECT_EQ(viewer->frameView.viewRotation, 0.0);
    EXPECT_NEAR(viewer->frameView.zoom, fitZoom, 1e-9);
    EXPECT_NEAR(viewer->viewOffset.x(), fitOffset.x(), 1e-6);
    EXPECT_NEAR(viewer->viewOffset.y(), fitOffset.y(), 1e-6);

    // ---- Animate: a key at frame 8; there the move tool drags the figure by
    // its body and turns its arm by the arm's end dot.
    activate();
    for (int i = 0; i < 8; ++i)
        trigger("next_frame");
    ASSERT_EQ(hub->playback().playhead, 8);
    QTest::keyClick(viewer, Qt::Key_A);
    ASSERT_EQ(hub->layers.front().frames.count(8), 1u) << "\"A\" adds a key at the playhead";
    // Keys at 0 and 8 leave the frames 1 to 7 between them.
    EXPECT_EQ(hub->frames().getTweenFrameCount(0, 0), 7);

    ASSERT_EQ(hub->tools().activeTool, ToolId::Move) << "the move tool";
    const QPointF grab = viewer->screenToScenePoint(start);
    drag(viewer, Qt::LeftButton, grab, grab + QPointF(600, 0));
    // The figure's location is the top of the body disc, so its centre lies one body radius below.
    const QPointF end = keyFigure(8).location + QPointF(0, bodyRadius);
    // The drag is 600 widget pixels, which the zoom turns into scene units: at a zoom of 0.5 the
    // figure moves by 1200.
    EXPECT_NEAR(end.x() - start.x(), 600 / viewer->frameView.zoom, 2)
        << "the body drags the figure";
    EXPECT_EQ(keyFigure(0).location, start - QPointF(0, bodyRadius)) << "only the key at 8";

    const QPointF joint = end + QPointF(0, bodyRadius);
    // The dot is looked for in the painted picture near where the arm should end, so the drag
    // starts on what a user would see.
    const std::optional<QPointF> armDot = drawnJointDot(
        *viewer, canvasPicture(), viewer->screenToScenePoint(joint + QPointF(0, 2 * armRadius)));
    ASSERT_TRUE(armDot) << "the arm's end dot is drawn";
    // Takes the arm's end from (0, 60) to (60, 0) about the joint, a quarter turn that keeps its
    // length.
    drag(viewer, Qt::LeftButton, *armDot,
         viewer->screenToScenePoint(joint + QPointF(2 * armRadius, 0)));
    EXPECT_EQ(hub->selection().selectedSegment, 2) << "the end dot picks the arm";
    const Segment arm = keyFigure(8).segments[1];
    EXPECT_NEAR(arm.dx, 2 * armRadius, 0.5) << "the arm turned about its joint, keeping its length";
    EXPECT_NEAR(arm.dy, 0, 0.5);
    EXPECT_EQ(keyFigure(8).location + QPointF(0, bodyRadius), end) << "the body stays";

    // The easing preset of the tween, from the playback bar.
    trigger("first_frame");
    ASSERT_EQ(hub->playback().playhead, 0);
    // The tween type is kept on the key that starts the tween, hence the step back to frame 0
    // before the choice.
    window->playbackControls()->tweenTypeBox->setCurrentIndex(EaseIn);
    EXPECT_EQ(hub->layers.front().frames.at(0).tweenType, EaseIn);

    // ---- The canvas at both keys and at an in-between.
    const QPointF armAtEnd = end + QPointF(armRadius, bodyRadius);
    {
        showFrame(0);
        const QImage first = canvasPicture();
        EXPECT_TRUE(near(pixelAt(first, start), bodyColour));
        EXPECT_TRUE(near(pixelAt(first, start + QPointF(0, bodyRadius + armRadius)), armColour))
            << "the arm hangs down";
        EXPECT_TRUE(near(pixelAt(first, end), paperColour));

        showFrame(8);
        const QImage last = canvasPicture();
        EXPECT_TRUE(near(pixelAt(last, end), bodyColour))
            << describe(pixelAt(last, end)).toStdString();
        // The joint is 70 below the body's centre and the arm now reaches 60 to the side, so its
        // own centre is at (30, 70) from the body's.
        EXPECT_TRUE(near(pixelAt(last, armAtEnd), armColour))
            << "the arm turned aside, got " << describe(pixelAt(last, armAtEnd)).toStdString();
        EXPECT_TRUE(near(pixelAt(last, start), paperColour));
        // With the onion skins of keys on, the key before shows faintly where it was.
        hub->display().showPrevOnions = true;
        hub->display().setOnionSkinSourceMode(0);
        // The skin is faint, so a difference of more than 3 in a channel counts. The canvas is
        // painted again until it shows, for up to ten seconds.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !near(pixelAt(canvasPicture(), start), paperColour, 3); }, 10000));
        hub->display().showPrevOnions = false;
        hub->display().setOnionSkinSourceMode(1);

        showFrame(4);
        const QImage middle = canvasPicture();
        // Frame 4 is the fourth of the seven in-betweens; a linear tween would be at 4 / 8 = 0.5
        // there.
        const double progress = tweenProgress(7, 4, EaseIn, 1);
        const QPointF eased = start + (end - start) * progress;
        const QPointF linear = start + (end - start) * 0.5;
        // The two places have to be more than a disc's width, 140, apart. Otherwise the eased body
        // could cover the linear probe and the paper check would say nothing.
        ASSERT_GT(std::abs(linear.x() - eased.x()), 2 * bodyRadius)
            << "the fixture tells them apart";
        EXPECT_TRUE(near(pixelAt(middle, eased), bodyColour))
            << "the figure where the eased tween puts it, got "
            << describe(pixelAt(middle, eased)).toStdString();
        EXPECT_TRUE(near(pixelAt(middle, linear), paperColour));
    }

    // ---- Play: playback ends by itself; the classic frame strip shows each
    // key's thumbnail with the figure where the key has it.
    trigger("first_frame");
    trigger("play");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !hub->playback().playing && !hub->playback().inPlayLoop; }, 20000));
    // The start-up dialog chose the advanced timeline, so this switches to the classic one.
    trigger("advanced_timeline");
    {
        ASSERT_FALSE(window->timeline()->isAdvanced());
        FrameViewer* strip = window->timeline()->frameViewer();
        ASSERT_TRUE(strip->isVisible());
        const QImage painted = strip->grab().toImage();
        const int pitch = strip->cellWidth() + FrameViewer::gap;
        for (int index : {0, 1}) {
            // Which half of the cell the figure lies in tells the keys apart.
            const double side = index == 0 ? 0.0 : 0.5;
            // Key 0 has the figure on the left of the scene and key 8 on the right. With cells 100
            // wide, the first cell is searched from its left edge and the second from 50 pixels
            // in.
            const QRect half(FrameViewer::gap + index * pitch + int(side * strip->cellWidth()),
                             FrameViewer::headerHeight, strip->cellWidth() / 2, 72);
            int shown = 0;
            for (int y = half.top(); y <= half.bottom(); ++y)
                for (int x = half.left(); x <= half.right(); ++x)
                    shown += near(painted.pixel(x, y), bodyColour, 40) ? 1 : 0;
            EXPECT_GT(shown, 4) << "cell " << index << " shows the figure on its side";
        }
    }

    // ---- Save with Ctrl+S: the dialog asks for the path.
    activate();
    const QString path = folder.filePath(QStringLiteral("walk.vxproj"));
    promptPath = path;
    prompts.clear();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].kind, ProjectPrompt::SavePath);
    // The file is written while the window goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->projectFiles().saveInProgress(); }, 20000));
    const QByteArray saved = fileBytes(path);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(title(), QStringLiteral("Vexlora - walk"));
    const std::vector<QPointF> poses = posesOf(*hub, 9);
    ASSERT_EQ(poses.size(), 9u * 3);

    // ---- Change something, close: the close prompt, cancelled, then discarded.
    trigger("last_frame");
    // An edit after the save, so that closing has something to ask about.
    trigger("new_frame");
    EXPECT_EQ(title(), QStringLiteral("Vexlora - walk*"));
    prompts.clear();
    promptChoice = ProjectPromptAnswer::Cancel;
    EXPECT_FALSE(window->close());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].text, QStringLiteral("Save before closing?\n"));
    // Discarding leaves the file as it was saved, without the new frame, so the reopened scene can
    // be compared with `poses` and `saved`.
    promptChoice = ProjectPromptAnswer::Discard;
    EXPECT_TRUE(window->close());

    // ---- Next start: the recent grid's first tile reopens the saved scene.
    restartFromFirstRecentTile(QStringLiteral("walk"));
    // A fatal failure in the helper ends only the helper, so the test has to stop here by itself.
    if (HasFatalFailure())
        return;
    EXPECT_EQ(hub->projectFiles().getProjectPath(), path);
    EXPECT_EQ(title(), QStringLiteral("Vexlora - walk"));
    expectSamePoses(posesOf(*hub, 9), poses);
    {
        showFrame(4);
        const QImage middle = canvasPicture();
        const QPointF eased = start + (end - start) * tweenProgress(7, 4, EaseIn, 1);
        EXPECT_TRUE(near(pixelAt(middle, eased), bodyColour)) << "the reopened tween";
    }

    // Saving the reopened scene gives the bytes saved first.
    activate();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->projectFiles().saveInProgress(); }, 20000));
    // Equal bytes mean that loading and saving again neither loses nor adds anything, even where
    // the poses are compared only within a margin.
    EXPECT_EQ(fileBytes(path), saved);
}

} // namespace
