// The screens as a light for the set, as far as one screen shows it.
#include "stopmotion/StopMotionLight.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ScreenLight, OnlyExistingScreensGetAWindow) {
    StopMotionLight light;
    ASSERT_EQ(light.screenCount(), int(QGuiApplication::screens().size()));
    // On a single-screen machine screenCount() is 1, so window(1) must be null; with two or more
    // screens both windows exist.
    EXPECT_NE(light.window(0), nullptr);
    EXPECT_EQ(light.window(1) != nullptr, light.screenCount() >= 2);
    // Settings of a missing screen are kept but light nothing.
    light.setScreenOverlay(2, true);
    EXPECT_TRUE(light.screenOverlay(2));
    EXPECT_EQ(light.screenColor(2), QColor(0, 0, 0));

    QSignalSpy colour(&light, &StopMotionLight::screenColorChanged);
    light.setScreenColor(0, Qt::white);
    light.setScreenColor(0, Qt::white);
    // The same white set twice counts as two signals, so a listener can't take the signal as proof
    // that the colour changed.
    EXPECT_EQ(colour.count(), 2) << "every call announces";
}

TEST(ScreenLight, BlackCaptureLightsEveryScreenButNotInTimeLapse) {
    StopMotionLight light;
    EXPECT_FALSE(light.anyLightOn());
    QElapsedTimer clock;
    clock.start();
    light.showLights(false);
    EXPECT_FALSE(light.lightsShown());
    EXPECT_LT(clock.elapsed(), 1000) << "nothing on: no wait";

    light.setBlackCapture(true);
    EXPECT_TRUE(light.anyLightOn());
    // The clock isn't restarted again below, so the 1400 ms bound is measured from here and
    // includes the time-lapse call. That call must itself return within 1000 ms, so the waiting
    // belongs to showLights(false).
    clock.restart();
    light.showLights(true);
    EXPECT_FALSE(light.lightsShown()) << "time lapse shows no window";
    EXPECT_LT(clock.elapsed(), 1000);

    light.showLights(false);
    EXPECT_TRUE(light.lightsShown());
    EXPECT_TRUE(light.window(0)->isVisible());
    // Black capture shows black windows, so a light counts as on even when its colour is black.
    EXPECT_TRUE(light.window(0)->styleSheet().contains(QStringLiteral("rgb(0,0,0)")));
    EXPECT_GE(clock.elapsed(), 1400) << "the screens settle before the shot";
    light.hideLights();
    EXPECT_FALSE(light.window(0)->isVisible());
}

} // namespace
