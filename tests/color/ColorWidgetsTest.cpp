#include "color/ColorEditWidgets.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A ramp 236 pixels wide, as the picker lays it out.
struct Ramp {
    Ramp() {
        ramp.resize(236, 52);
        ramp.onStopSelected = [this](int i) { calls << QStringLiteral("select %1").arg(i); };
        ramp.onStopAdded = [this](double p) { calls << QStringLiteral("add %1").arg(p); };
        ramp.onStopMoved = [this](int i, double p) {
            calls << QStringLiteral("move %1 %2").arg(i).arg(p);
        };
        ramp.onStopRemoved = [this](int i) { calls << QStringLiteral("remove %1").arg(i); };
        ramp.onDragStarted = [this] { calls << QStringLiteral("start"); };
        ramp.onDragFinished = [this] { calls << QStringLiteral("finish"); };
    }
    QPoint handle(double position) const {
        return QPoint(int(ramp.stopX(position)), ramp.barRect().bottom() + 6);
    }
    QPoint removeButton(double position) const {
        return QPoint(int(ramp.stopX(position)), ramp.height() - 5);
    }
    GradientStopRampWidget ramp;
    QStringList calls;
};

TEST(GradientStopRamp, PressesSelectAddAndRemoveStops) {
    Ramp r;
    r.ramp.gradient = GradientData::fromColors(Qt::red, Qt::blue, 0);
    const QRect bar = r.ramp.barRect();
    QTest::mousePress(&r.ramp, Qt::LeftButton, {}, QPoint(bar.left(), bar.center().y()));
    QTest::mousePress(&r.ramp, Qt::LeftButton, {}, QPoint(bar.right(), bar.center().y()));
    QTest::mousePress(&r.ramp, Qt::LeftButton, {}, r.removeButton(1.0));
    QTest::mousePress(&r.ramp, Qt::LeftButton, {}, r.handle(0.0));
    QTest::mouseMove(&r.ramp, r.handle(0.5));
    QTest::mouseRelease(&r.ramp, Qt::LeftButton, {}, r.handle(0.5));
    const double last = double(bar.width() - 1) / bar.width();
    EXPECT_EQ(r.calls,
              (QStringList{QStringLiteral("add 0"), QStringLiteral("add %1").arg(last),
                           QStringLiteral("remove 1"), QStringLiteral("start"),
                           QStringLiteral("select 0"),
                           QStringLiteral("move 0 %1").arg(r.ramp.positionFromX(r.handle(0.5).x())),
                           QStringLiteral("finish")}));
}

TEST(GradientStopRamp, EdgeCasesOfStopsAndHovering) {
    Ramp r;
    // One stop: no remove button, yet a double click still asks to remove it.
    EXPECT_EQ(r.ramp.removeButtonAt(r.removeButton(0.0)), -1);
    QTest::mouseDClick(&r.ramp, Qt::LeftButton, {}, r.handle(0.0));
    EXPECT_TRUE(r.calls.contains(QStringLiteral("remove 0")));
    // Two stops at one place: the later is hit first; outside 0..1 at the ends.
    r.ramp.gradient.stops = {{0.5, Qt::red}, {0.5, Qt::blue}, {1.7, Qt::green}};
    EXPECT_EQ(r.ramp.stopHandleAt(r.handle(0.5)), 1);
    EXPECT_EQ(r.ramp.stopHandleAt(r.handle(1.0)), 2);
    // Moving with no button held reports nothing.
    r.calls.clear();
    QTest::mouseMove(&r.ramp, r.handle(0.5));
    QTest::mouseMove(&r.ramp, r.handle(0.2));
    EXPECT_TRUE(r.calls.isEmpty());
    // Without stops a press on the bar adds one.
    r.ramp.gradient.stops.clear();
    QTest::mousePress(&r.ramp, Qt::LeftButton, {}, r.ramp.barRect().center());
    EXPECT_TRUE(r.calls.last().startsWith(QStringLiteral("add")));
}

TEST(HueAndSaturationValue, TopRowsAndLeftColumnMapToTheirEnds) {
    HueSliderWidget hue;
    int picked = -1;
    hue.onHueChanged = [&picked](int h) { picked = h; };
    hue.setHueFromPoint(QPoint(10, -5), true);
    EXPECT_EQ(picked, 0);
    // The last row of the track is (height - 1) / height of the way down.
    hue.setHueFromPoint(QPoint(10, 500), true);
    EXPECT_EQ(picked, 357);

    SaturationValuePicker square;
    int saturation = -1;
    int value = -1;
    int drags = 0;
    square.onChanged = [&](int s, int v) {
        saturation = s;
        value = v;
    };
    square.onDragStarted = [&drags] { ++drags; };
    square.onDragFinished = [&drags] { ++drags; };
    // (0, 0) would be taken as "no position" and pressed at the centre.
    QTest::mousePress(&square, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(saturation, 0);
    EXPECT_EQ(value, 255);
    QTest::mouseRelease(&square, Qt::LeftButton, {}, QPoint(1, 1));
    // The last column and row stop one pixel short of the far ends.
    square.setFromPoint(QPoint(1000, 1000), true);
    EXPECT_EQ(saturation, 254);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(drags, 2);
}

} // namespace
