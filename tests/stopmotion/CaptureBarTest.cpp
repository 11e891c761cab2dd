// The capture bar: the line-up slider, the time-lapse button and its
// countdown.
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionSession.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The engine and the session are shared instances that outlive a test, so whatever a test changes
// on them has to be undone here or it carries over into the next.
class CaptureBar : public ::testing::Test {
protected:
    void TearDown() override {
        engine->stopInterval();
        engine->setIntervalMode(false);
        engine->liveViewState = 0;
        // The test's replacement runner refers to a local list that is gone by now, so it must not
        // stay installed.
        engine->warningRunner = kept;
        StopMotionSession::instance()->setLineUpOpacity(0.3);
    }

    StopMotion* engine = StopMotion::instance();
    // Declared after engine because members are initialised in that order and this one reads
    // through it.
    MessageRunner kept = engine->warningRunner;
};

TEST_F(CaptureBar, TheSliderFollowsTheLineUpOpacity) {
    StopMotionSession* session = StopMotionSession::instance();
    // 34.7 on the slider's scale of 100 tells the two conversions apart: cut off it is 34, rounded
    // it is 35.
    session->setLineUpOpacity(0.347);
    StopMotionControls bar;
    EXPECT_EQ(bar.onionSlider()->value(), 34) << "truncated at first";
    // Going to 0.6 first makes the return to 0.347 a real change while the bar is listening.
    session->setLineUpOpacity(0.6);
    session->setLineUpOpacity(0.347);
    EXPECT_EQ(bar.onionSlider()->value(), 35) << "rounded afterwards";
    bar.onionSlider()->setValue(80);
    EXPECT_DOUBLE_EQ(session->lineUpOpacity(), 0.8);
}

TEST_F(CaptureBar, TimeLapseTogglesAndCountsDown) {
    StopMotionControls bar;
    QPushButton* button = bar.captureButton();
    EXPECT_FALSE(button->isCheckable());
    engine->setIntervalMode(true);
    EXPECT_TRUE(button->isCheckable());
    EXPECT_EQ(button->text(), QStringLiteral("Start Capturing"));

    // Without live view the engine refuses and the button unchecks again.
    QStringList warnings;
    engine->warningRunner = [&warnings](const QString& text, const QString&) { warnings << text; };
    bar.triggerCapture();
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(warnings.size(), 1);

    engine->liveViewState = 2;
    engine->setIntervalAmount(3);
    // Created after the refused attempt, so the spy counts only the run started below.
    QSignalSpy started(engine, &StopMotion::intervalStarted);
    bar.triggerCapture();
    EXPECT_EQ(started.count(), 1) << "Enter starts the run once";
    EXPECT_TRUE(button->isChecked());
    // The countdown appears as the event loop runs, so the test waits for the text for up to two
    // seconds instead of reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->text() == QStringLiteral("3"); }, 2000));
    // During a run the same trigger stops it, and the button goes back to its idle label.
    bar.triggerCapture();
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(engine->intervalRunning);
    EXPECT_EQ(button->text(), QStringLiteral("Start Capturing"));
    engine->setIntervalMode(false);
    EXPECT_TRUE(button->text().isEmpty());
}

} // namespace
