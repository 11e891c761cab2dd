// The walk's stop-motion steps: the Stop Motion workspace opened on the fake
// "Desk Cam" webcam, stills shot by button and Enter, Ctrl+Z and Ctrl+Y
// between them, the last one deleted, and a capture saved to the Figure
// Library and dropped again.
#include "RouteWalk.h"

#include "FakeCameras.h"
#include "app/CommandLookup.h"
#include "app/FocusWait.h"

#include "core/frames/PlaybackService.h"
#include "devices/Canon.h"
#include "devices/DslrSdk.h"
#include "devices/WebcamBackend.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/SegmentedToggle.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

namespace {

std::shared_ptr<FakeWebcamBackend>& walkWebcam() {
    static std::shared_ptr<FakeWebcamBackend> webcam;
    return webcam;
}

Director& hub() {
    return *Director::instance();
}

void clickSegment(RouteWalk& walk, int segment) {
    SegmentedToggle* segments = walk.mainWindow().workspaceSwitch();
    QTest::mouseClick(segments, Qt::LeftButton, {},
                      segments->segmentRect(segment).center().toPoint());
}

bool live() {
    const StopMotion* engine = StopMotion::instance();
    return engine->liveViewState == 2 && !engine->liveImage.isNull();
}

// The Stop Motion workspace with the webcam live; an unsaved scene is saved
// first under the step's name (Ctrl+S), as the workspace needs. False when
// the user stays in Animation.
bool openCapture(RouteWalk& walk, const WalkStep& step) {
    MainWindow& window = walk.mainWindow();
    if (window.workspaceMode() != 1) {
        if (hub().projectFiles().projectPath == QStringLiteral("Untitled")) {
            walk.answerFileDialogsWith(
                walk.walkFile(QStringLiteral("walk-%1.vxproj").arg(step.a % 3)));
            walk.key(Qt::Key_S, Qt::ControlModifier);
            hub().projectFiles().finishSaves();
            walk.answerFileDialogsWith(QString());
            walk.noteSave();
        }
        clickSegment(walk, 2);
        if (window.workspaceMode() != 1)
            return false;
    }
    auto* choice = window.findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    EXPECT_NE(choice, nullptr);
    if (!choice)
        return false;
    if (choice->currentText() != QStringLiteral("Desk Cam")) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }, 5000));
        const int index = choice->findText(QStringLiteral("Desk Cam"));
        choice->setCurrentIndex(index);
        emit choice->activated(index);
    }
    if (!live()) {
        command("stopmotion_go_live")->trigger();
        EXPECT_TRUE(QTest::qWaitFor(live, 5000)) << "the webcam shows no live picture";
    }
    return live();
}

// Live view off and back to Animation, as the user leaves the workspace.
void closeCapture(RouteWalk& walk) {
    StopMotion* engine = StopMotion::instance();
    if (engine->liveViewState != 0) {
        engine->toggleLiveView();
        EXPECT_TRUE(QTest::qWaitFor([engine] { return engine->liveViewState == 0; }, 5000));
    }
    engine->liveImage = QImage();
    clickSegment(walk, 0);
    EXPECT_EQ(walk.mainWindow().workspaceMode(), 0);
    EXPECT_TRUE(activateAndWait(&walk.mainWindow()));
}

// The set as the camera sees it at that moment: each shot of a walk its
// own, so that a still shown in place of another is told apart.
void showOnCamera(int shade) {
    const QColor colour = QColor::fromHsv(shade % 360, 160, 200);
    QImage set = setPieces(320, 180);
    set.fill(colour);
    walkWebcam()->deliver(bgrxFrame(set));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage& shown = StopMotion::instance()->liveImage;
            if (shown.isNull())
                return false;
            const QColor seen = shown.pixelColor(shown.width() / 2, shown.height() / 2);
            return std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                       std::abs(seen.blue() - colour.blue()) < 40;
        },
        5000))
        << "the live picture never showed the set";
}

// One still of the set in that shade, by the bar's button or by Enter on
// the canvas.
void shoot(RouteWalk& walk, int shade, bool byKey) {
    showOnCamera(shade);
    if (byKey) {
        walk.key(Qt::Key_Return);
        return;
    }
    auto* bar = walk.mainWindow().findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
}

void capture(RouteWalk& walk, const WalkStep& step) {
    if (!openCapture(walk, step))
        return closeCapture(walk);
    const int shots = 1 + step.b % 3;
    for (int i = 0; i < shots; ++i)
        shoot(walk, step.d + 47 * i, (step.c >> i) % 2);
    closeCapture(walk);
}

// Shots with Ctrl+Z between them, then Ctrl+Y, a new shot in place of the
// undone one, or a second Ctrl+Z and both redone.
void captureUndoRedo(RouteWalk& walk, const WalkStep& step) {
    if (!openCapture(walk, step))
        return closeCapture(walk);
    for (int i = 0; i < 1 + step.b % 2; ++i)
        shoot(walk, step.a + 53 * i, (step.c >> i) % 2);
    walk.key(Qt::Key_Z, Qt::ControlModifier);
    switch (step.d % 3) {
    case 0: walk.key(Qt::Key_Y, Qt::ControlModifier); break;
    case 1: shoot(walk, step.b, step.c % 2); break;
    default:
        walk.key(Qt::Key_Z, Qt::ControlModifier);
        walk.key(Qt::Key_Y, Qt::ControlModifier);
        walk.key(Qt::Key_Y, Qt::ControlModifier);
        break;
    }
    closeCapture(walk);
}

void deleteLastCapture(RouteWalk& walk, const WalkStep& step) {
    if (hub().stopMotion().stopMotionCaptureCount() == 0)
        return;
    if (!openCapture(walk, step))
        return closeCapture(walk);
    command("stopmotion_delete_last_capture")->trigger();
    closeCapture(walk);
}

// A key of the stop-motion layer that shows a capture picked on that layer,
// saved to the Figure Library and the item dropped on the canvas.
void captureToLibrary(RouteWalk& walk, const WalkStep& step) {
    Director& director = hub();
    const int layer = director.stopMotion().stopMotionLayerIndex();
    if (layer < 0)
        return;
    std::vector<int> shown;
    for (const auto& [at, frame] : director.layers[std::size_t(layer)].frames)
        if (!frame.figures.empty())
            shown.push_back(at);
    if (shown.empty())
        return;
    director.currentLayer = layer;
    director.setPlayheadFrame(shown[std::size_t(step.d) % shown.size()], true, false);
    // The figure always goes to the library: the drop is its new item.
    dropLibraryItem(walk, {step.kind, step.a, step.b, 1 + 4 * (step.c % 250), step.d});
}

} // namespace

void setUpWalkCamera() {
    walkWebcam() = deskCam(setPieces(320, 180));
    setWebcamBackend(walkWebcam());
    auto sdk = std::make_unique<FakeDslrSdk>();
    sdk->cameras = 0;
    Canon::instance().setSdk(std::move(sdk));
    StopMotion::instance()->liveImage = QImage();
}

void tearDownWalkCamera() {
    StopMotion* engine = StopMotion::instance();
    if (engine->liveViewState != 0)
        engine->toggleLiveView();
    engine->liveImage = QImage();
    engine->selectCamera(QString());
    StopMotionSession::instance()->resetOptions();
    Canon::instance().setSdk(createGphotoSdk());
    setWebcamBackend(nullptr);
    walkWebcam().reset();
}

std::vector<WalkStepKind> captureStepKinds() {
    return {
        {"capture", 3, 0, capture},
        {"captureUndoRedo", 2, MayRemove, captureUndoRedo},
        {"deleteLastCapture", 1, MayRemove, deleteLastCapture},
        {"captureToLibrary", 1, 0, captureToLibrary},
    };
}
