/*
 * Drives the morph slider with synthetic mouse events and checks the values, stop positions and
 * signals that come out, then the number labels and panel icons. A press on the track sets the
 * value, a press on a marker drags that stop, and a press on a delete button only sends a request.
 * Pointer positions are computed through the bar's own mapping between values and pixels, so the
 * tests follow its layout.
 */
#include "morphs/MorphStopBar.h"
#include "morphs/MorphsPanel.h"
#include "widgets/PanelIcons.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A bar 232 wide: its track runs 8..223, values map onto x 15..216.
struct Bar {
    Bar(double min, double max, std::vector<double> stops) {
        bar.resize(232, 42);
        bar.setRange(min, max);
        bar.setStops(stops);
    }
    // The value is rounded to a whole pixel, as mouse positions are integers: on [-1, 1] the value
    // 0.5 lies at 15 + 0.75 * 201 = 165.75, so the pointer goes to 166. Row 12 hits the track, row
    // 25 in marker() the stops.
    QPoint at(double value, int y = 12) const { return {int(std::lround(bar.valueToX(value))), y}; }
    QPoint marker(double value) const { return at(value, 25); }
    MorphStopBar bar;
};

} // namespace

TEST(MorphStopBarTest, BlendingSnapsToEndsRestAndStopsUnlessAltIsHeld) {
    struct Case {
        double pointerAt;
        int nudge; // pixels off the pointer's value
        Qt::KeyboardModifiers modifiers;
        double expected;
    };
    // NAN marks the rows where no snap may happen. A pixel is worth about 0.01 here: 3 px away
    // from the stop still snaps to 0.5, while 6 px away, or 3 px with Alt held, keeps the
    // pointer's own value.
    const Case cases[] = {
        {-1.0, 4, Qt::NoModifier, -1.0}, {0.0, -5, Qt::NoModifier, 0.0},
        {0.5, 3, Qt::NoModifier, 0.5},   {0.5, 6, Qt::NoModifier, NAN},
        {0.5, 3, Qt::AltModifier, NAN},  {1.0, -2, Qt::NoModifier, 1.0},
    };
    for (const Case& c : cases) {
        Bar b(-1, 1, {0.5});
        QSignalSpy values(&b.bar, &MorphStopBar::valueChanged);
        const QPoint press = b.at(c.pointerAt) + QPoint(c.nudge, 0);
        QTest::mousePress(&b.bar, Qt::LeftButton, c.modifiers, press);
        QTest::mouseRelease(&b.bar, Qt::LeftButton, c.modifiers, press);
        const double expected = std::isnan(c.expected) ? b.bar.xToValue(press.x()) : c.expected;
        EXPECT_NEAR(b.bar.value(), expected, 1e-9) << c.pointerAt << " + " << c.nudge << "px";
        // One signal comes from the press and one from the release, even without a move between
        // them. The second argument says whether the drag is still going on.
        ASSERT_EQ(values.size(), 2);
        EXPECT_TRUE(values[0][1].toBool()) << "the press drags";
        EXPECT_FALSE(values[1][1].toBool()) << "the release ends it";
    }
}

TEST(MorphStopBarTest, AStopDragStopsShortOfItsNeighboursAndTheRest) {
    struct Case {
        std::vector<double> stops;
        int dragged;
        double towards, expected;
    };
    const Case cases[] = {
        {{0.3, 0.6, 0.9}, 1, 1.0, 0.9 - 0.01},  // the next stop less 0.5 % of [-1, 1]
        {{0.3, 0.6, 0.9}, 1, -1.0, 0.3 + 0.01}, // the previous one
        {{0.3, 0.6}, 0, -1.0, 0.01},            // never onto the rest
        {{-0.5, 0.5}, 0, 1.0, -0.01},           // nor across it from below
    };
    for (const Case& c : cases) {
        Bar b(-1, 1, c.stops);
        QSignalSpy moves(&b.bar, &MorphStopBar::stopMoveRequested);
        QSignalSpy finished(&b.bar, &MorphStopBar::stopMoveFinished);
        const double from = c.stops[std::size_t(c.dragged)];
        QTest::mousePress(&b.bar, Qt::LeftButton, {}, b.marker(from));
        EXPECT_TRUE(b.bar.isDragging());
        // The event names no triggering button but lists the left one as held, as a step in a real
        // drag does.
        QMouseEvent move(QEvent::MouseMove, b.at(c.towards), b.bar.mapToGlobal(b.at(c.towards)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&b.bar, &move);
        QTest::mouseRelease(&b.bar, Qt::LeftButton, {}, b.at(c.towards));
        // The pointer runs to the end of the range while the stop halts 0.01 before its limit. The
        // stops thus keep their order, and the dragged index stays valid through the whole drag.
        EXPECT_NEAR(b.bar.stops()[std::size_t(c.dragged)], c.expected, 1e-9) << from;
        EXPECT_NEAR(b.bar.value(), c.expected, 1e-9) << "the value follows the stop";
        if (std::abs(c.expected - from) > 1e-9) {
            ASSERT_FALSE(moves.isEmpty());
            EXPECT_EQ(moves.last()[0].toInt(), c.dragged);
        }
        // However many moves are reported, the end of the drag is announced once.
        EXPECT_EQ(finished.size(), 1);
    }
}

TEST(MorphStopBarTest, DeleteButtonsMarkersAndTheHiddenRow) {
    // On [0, 1] these stops are 0.02 * 201, or about 4 px, apart, close enough for their delete
    // buttons to overlap.
    Bar b(0, 1, {0.5, 0.52});
    QSignalSpy removes(&b.bar, &MorphStopBar::stopRemoveRequested);
    QSignalSpy values(&b.bar, &MorphStopBar::valueChanged);
    const QPointF button = b.bar.deleteButtonRect(1).center();
    QTest::mousePress(&b.bar, Qt::LeftButton, {}, button.toPoint());
    ASSERT_EQ(removes.size(), 1);
    EXPECT_EQ(removes[0][0].toInt(), 1) << "the later of overlapping buttons";
    // The press on the button is consumed there: it does not also count as a press on the bar that
    // sets a value.
    EXPECT_TRUE(values.isEmpty());
    EXPECT_EQ(b.bar.stops().size(), 2u) << "the owner removes stops";
    // The point at x 118 lies between the markers at 115.5 and 119.5, and the later, nearer one is
    // found.
    EXPECT_EQ(b.bar.markerAt(b.marker(0.51)), 1);

    // Hiding the stops shrinks the bar to the track's row and turns off the hit tests, so points
    // over a marker or button now give -1.
    b.bar.setShowStops(false);
    EXPECT_EQ(b.bar.height(), 24);
    EXPECT_EQ(b.bar.markerAt(b.marker(0.5)), -1);
    EXPECT_EQ(b.bar.deleteButtonAt(button), -1);

    MorphStopBar narrow;
    // With the margins of the wider bar, 30 px leave a track from 8 to 21, only 13 px long and too
    // short to map positions onto values.
    narrow.resize(30, 42);
    EXPECT_EQ(narrow.xToValue(25), 0.0) << "a track under 16 px maps to the minimum";
    // An empty range is widened by 1 above its minimum, so mapping never divides by a zero span.
    narrow.setRange(2, 2);
    EXPECT_EQ(narrow.maximum(), 3.0);
}

TEST(MorphStopBarTest, LabelsAndIcons) {
    struct Case {
        double value;
        const char* text;
    };
    // Labels show at most two decimals and drop trailing zeros: 0.5 is not padded to 0.50, and
    // 0.004 rounds to a bare 0.
    for (const Case& c : {Case{0.5, "0.5"}, Case{-1, "-1"}, Case{0.25, "0.25"}, Case{0.004, "0"}})
        EXPECT_EQ(formatMorphValue(c.value), QLatin1String(c.text)) << c.value;

    // QIcon has no equality operator, so the icons are rendered at 16 by 16 and compared as
    // images.
    const QImage docked = makeFloatDockIcon(true).pixmap(16, 16).toImage();
    const QImage floating = makeFloatDockIcon(false).pixmap(16, 16).toImage();
    EXPECT_NE(docked, floating) << "the arrow turns round";
    for (const QImage& icon : {docked, makeMenuIcon().pixmap(16, 16).toImage(),
                               makeRefreshIcon().pixmap(16, 16).toImage()}) {
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << "a transparent background";
        EXPECT_EQ(icon.pixelColor(15, 15).alpha(), 0);
    }
    // The box sits in the same place in both.
    EXPECT_EQ(docked.pixelColor(2, 10), floating.pixelColor(2, 10));
}
