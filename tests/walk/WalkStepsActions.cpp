// The walk's captured actions: "Capture Action" opened on the fake "Desk Cam"
// beside the stand-in landmark runtime, a side-on walk recorded, trimmed,
// perhaps flipped, and placed on the timeline with "Edit in Timeline"; then,
// at times, Alt+L on what the placing picked.
#include "RouteWalk.h"

#include "ModalAnswer.h"
#include "app/CommandLookup.h"
#include "app/FocusWait.h"
#include "motion/SideWalk.h"

#include "motion/MotionCaptureWindow.h"
#include "motion/MotionTracker.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>

#include <dlfcn.h>

namespace {

// The runtime the tracker loads, opened once more to script its answers.
void* landmarkRuntime() {
    static void* runtime = [] {
        const QByteArray path =
            QFile::encodeName(QCoreApplication::applicationDirPath() + "/libmediapipe.so");
        return dlopen(path.constData(), RTLD_NOW);
    }();
    return runtime;
}

} // namespace

bool landmarkRuntimeLoaded() {
    return landmarkRuntime() != nullptr;
}

void queueLandmarks(const FakeMpAnswer& answer) {
    reinterpret_cast<FakeMpQueue>(dlsym(landmarkRuntime(), "fakeMpQueue"))(&answer);
}

int landmarkAnalyses() {
    FakeMpSeen seen{};
    reinterpret_cast<FakeMpRead>(dlsym(landmarkRuntime(), "fakeMpRead"))(&seen);
    return seen.analyses;
}

namespace {

QToolButton* shownButton(QWidget* parent, const QString& text) {
    for (QToolButton* found : parent->findChildren<QToolButton*>())
        if (found->isVisible() && found->text() == text)
            return found;
    return nullptr;
}

QString statusOf(MotionCaptureWindow* capture) {
    return capture->findChild<QLabel*>(QStringLiteral("MotionStatus"))->text();
}

// Record, after the countdown a walk of one to two seconds, and Stop.
bool recordWalk(MotionCaptureWindow* capture, int frames) {
    QToolButton* record = shownButton(capture, QStringLiteral("Record"));
    if (!record)
        return false;
    queueLandmarks(sideWalkAnswer(0));
    QTest::mouseClick(record, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return record->text() == QStringLiteral("Stop"); }, 6000))
        return false;
    const int started = landmarkAnalyses();
    for (int frame = 0; frame < frames; ++frame)
        queueLandmarks(sideWalkAnswer(frame / 30.0));
    const bool analysed =
        QTest::qWaitFor([&] { return landmarkAnalyses() >= started + frames; }, 10000);
    QTest::mouseClick(record, Qt::LeftButton);
    return analysed;
}

void placeCapturedAction(RouteWalk& walk, const WalkStep& step) {
    ASSERT_TRUE(landmarkRuntimeLoaded()) << "the walk runs beside the stand-in landmark runtime";
    command("capture_action")->trigger();
    auto* capture = walk.mainWindow().findChild<MotionCaptureWindow*>();
    ASSERT_NE(capture, nullptr);
    // Refused while the timeline records.
    if (!capture->isVisible())
        return;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(capture));
    EXPECT_TRUE(QTest::qWaitFor([] { return MotionTracker::instance().isReady(); }, 5000))
        << MotionTracker::instance().statusText().toStdString();
    if (MotionTracker::instance().isReady()) {
        EXPECT_TRUE(recordWalk(capture, 30 + step.a % 31)) << statusOf(capture).toStdString();
        // Trimmed at times: In at the playhead moved in from the start.
        if (step.b % 3 == 0)
            if (QToolButton* in = shownButton(capture, QStringLiteral("In")))
                QTest::mouseClick(in, Qt::LeftButton);
        if (step.c % 2)
            if (QToolButton* flip = shownButton(capture, QStringLiteral("Flip")))
                QTest::mouseClick(flip, Qt::LeftButton);
        if (QToolButton* place = shownButton(capture, QStringLiteral("Edit in Timeline")))
            QTest::mouseClick(place, Qt::LeftButton);
    }
    walk.answerModalFirst = [](QWidget* modal) {
        if (!qobject_cast<QMessageBox*>(modal))
            return false;
        ModalAnswer::press(modal, QStringLiteral("Discard"));
        return true;
    };
    capture->close();
    walk.answerModalFirst = nullptr;
    EXPECT_FALSE(capture->isVisible());
    ASSERT_TRUE(activateAndWait(&walk.mainWindow()));
    // The mouth drawn on what the placing left picked.
    if (step.d % 2)
        walk.key(Qt::Key_L, Qt::AltModifier);
}

} // namespace

std::vector<WalkStepKind> actionStepKinds() {
    return {{"placeCapturedAction", 1, 0, placeCapturedAction}};
}
