/*
 * Drives a SegmentedToggle with synthetic mouse and key events and checks the selected index after
 * each step. Each step starts from the selection the previous one left, so the order of the calls
 * matters.
 */
#include "panels/SegmentedToggle.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SegmentedToggle, ClicksAndKeysSelectOneSegment) {
    SegmentedToggle toggle;
    toggle.setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        toggle.setSegmentText(i, QStringLiteral("Segment %1").arg(i));
    toggle.setEqualSegmentWidths(true);
    toggle.resize(300, 28);
    QSignalSpy changed(&toggle, &SegmentedToggle::currentIndexChanged);
    QSignalSpy clicked(&toggle, &SegmentedToggle::clicked);

    // Three equal segments across 300 pixels are 100 wide each, so x = 250 falls in index 2.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(250, 14));
    EXPECT_EQ(toggle.currentIndex(), 2);
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(250, 14));
    EXPECT_EQ(changed.count(), 1) << "the selected segment again changes nothing";
    QTest::keyClick(&toggle, Qt::Key_Left);
    EXPECT_EQ(toggle.currentIndex(), 1);
    toggle.setCurrentIndex(9);
    EXPECT_EQ(toggle.currentIndex(), 2) << "clamped to the segments";
    // Two segments is the minimum, so 1 becomes 2 and the selection moves from index 2 to 1.
    toggle.setSegmentCount(1);
    EXPECT_EQ(toggle.segmentCount(), 2);
    EXPECT_EQ(toggle.currentIndex(), 1);
}

TEST(SegmentedToggle, TwoSegmentsCheckTheButtonOnTheSecond) {
    SegmentedToggle toggle;
    // No count is set here: the toggle starts with two segments, and x = 150 of 200 hits the
    // second.
    toggle.resize(200, 28);
    EXPECT_FALSE(toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(150, 14));
    EXPECT_EQ(toggle.currentIndex(), 1);
    EXPECT_TRUE(toggle.isChecked());
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_EQ(toggle.currentIndex(), 0);
    EXPECT_FALSE(toggle.isChecked());
}

} // namespace
