/*
 * Checks a row of segments of which one is current, and which acts as a checkable button when
 * there are two. The index is the shared state: clicks, keys, setCurrentIndex and setChecked all
 * change it, and currentIndexChanged is sent when it moves, not when the same segment is picked
 * again. The later tests cover measuring and painting, where sizes are worked out from the font's
 * own metrics and colours are read from rendered pixels or from a style sheet.
 */
#include "widgets/SegmentedToggle.h"

#include "WidgetEvents.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>

namespace {

QIcon squareIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST(SegmentedToggle, CountsAndIndicesStayInRange) {
    SegmentedToggle toggle;
    EXPECT_EQ(toggle.segmentCount(), 2);
    EXPECT_EQ(toggle.currentIndex(), 0);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggle.minimumSizeHint(), QSize(56, 22));

    // Counts are limited to 2 to 6, so 9 becomes 6 and 1 becomes 2. The last entry leaves four
    // segments, which is why index 99 ends at 3 below.
    const std::pair<int, int> counts[] = {{9, 6}, {1, 2}, {4, 4}};
    for (const auto& [asked, got] : counts) {
        toggle.setSegmentCount(asked);
        EXPECT_EQ(toggle.segmentCount(), got) << asked;
    }

    QSignalSpy changed(&toggle, &SegmentedToggle::currentIndexChanged);
    toggle.setCurrentIndex(-5);
    EXPECT_EQ(toggle.currentIndex(), 0);
    toggle.setCurrentIndex(99);
    EXPECT_EQ(toggle.currentIndex(), 3);
    // The -5 was clamped to 0, already the current index, so the one signal belongs to the move to
    // 3.
    EXPECT_EQ(changed.count(), 1);
    toggle.setCurrentIndex(3);
    EXPECT_EQ(changed.count(), 1) << "selecting the current segment again emits nothing";
}

TEST(SegmentedToggle, ShrinkingToTwoSegmentsChecksWithoutAnIndexSignal) {
    SegmentedToggle toggle;
    toggle.setSegmentCount(4);
    toggle.setCurrentIndex(3);
    QSignalSpy changed(&toggle, &SegmentedToggle::currentIndexChanged);
    QSignalSpy toggled(&toggle, &SegmentedToggle::toggled);
    // Index 3 no longer exists and becomes 1, the last of two. With two segments that means
    // checked, so toggled reports it, while currentIndexChanged stays silent; code that follows
    // the index through that signal does not hear of this change.
    toggle.setSegmentCount(2);
    EXPECT_EQ(toggle.currentIndex(), 1);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(changed.count(), 0);
}

TEST(SegmentedToggle, TwoSegmentsAreACheckableButton) {
    SegmentedToggle toggle;
    QSignalSpy changed(&toggle, &SegmentedToggle::currentIndexChanged);
    toggle.setChecked(true);
    EXPECT_EQ(toggle.currentIndex(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    // Space flips the button back from 1 to 0, and the index and the checked state move together.
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_EQ(toggle.currentIndex(), 0);
    EXPECT_FALSE(toggle.isChecked());
}

TEST(SegmentedToggle, ClicksPickTheSegmentUnderThePointer) {
    SegmentedToggle toggle;
    toggle.setSegmentCount(3);
    toggle.setEqualSegmentWidths(true);
    // Equal widths over 300 px make each segment 100 px wide, so x = 250 lies in segment 2, x =
    // 150 in segment 1 and x = 20 in segment 0.
    toggle.resize(300, 28);
    QSignalSpy changed(&toggle, &SegmentedToggle::currentIndexChanged);
    QSignalSpy clicked(&toggle, &SegmentedToggle::clicked);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(250, 14));
    EXPECT_EQ(toggle.currentIndex(), 2);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(250, 14));
    EXPECT_EQ(clicked.count(), 2) << "a click on the current segment still clicks";
    EXPECT_EQ(changed.count(), 1) << "but changes nothing";
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(150, 14));
    EXPECT_EQ(toggle.currentIndex(), 1);

    toggle.setEnabled(false);
    // Both the click at x = 20 and the Home key would select segment 0 on an enabled toggle, so
    // staying at 1 shows that both were ignored.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(20, 14));
    QTest::keyClick(&toggle, Qt::Key_Home);
    EXPECT_EQ(toggle.currentIndex(), 1) << "a disabled toggle ignores clicks and keys";
}

TEST(SegmentedToggle, KeysMoveBetweenSegments) {
    struct Case {
        int start;
        Qt::Key key;
        int expected;
    };
    // Return and Space go on to the next segment, and Return on the last goes round to 0. The
    // arrow keys stop at the ends.
    const Case cases[] = {
        {2, Qt::Key_Return, 0}, // wraps
        {2, Qt::Key_Right, 2},  // does not
        {0, Qt::Key_Left, 0},   {1, Qt::Key_Down, 2}, {1, Qt::Key_Up, 0},
        {1, Qt::Key_End, 2},    {2, Qt::Key_Home, 0}, {0, Qt::Key_Space, 1},
    };
    for (const Case& c : cases) {
        SegmentedToggle toggle;
        toggle.setSegmentCount(3);
        toggle.setCurrentIndex(c.start);
        QTest::keyClick(&toggle, c.key);
        EXPECT_EQ(toggle.currentIndex(), c.expected) << c.start << " key " << c.key;
    }
}

TEST(SegmentedToggle, SizeHintFollowsTextsAndIcons) {
    SegmentedToggle toggle;
    toggle.setSegmentCount(3);
    const QStringList texts{QStringLiteral("All"), QStringLiteral("Segments"),
                            QStringLiteral("Drawings")};
    int expectedWidth = 0;
    for (int i = 0; i < 3; ++i) {
        toggle.setSegmentText(i, texts[i]);
        // A segment takes its text's width plus 16 px, but at least 28 px, so a short text such as
        // "All" may be held at the minimum.
        expectedWidth += std::max(toggle.fontMetrics().horizontalAdvance(texts[i]) + 16, 28);
    }
    EXPECT_EQ(toggle.sizeHint().width(), expectedWidth);
    // A larger width is shared in the same proportion.
    const QList<int> widths = toggle.segmentWidths(2 * expectedWidth);
    // Twice the total width gives each segment twice its own, within 1 px for rounding. The
    // expected value leaves out the 28 px minimum, so this text has to be wider than 12 px.
    EXPECT_NEAR(widths[1], 2 * (toggle.fontMetrics().horizontalAdvance(texts[1]) + 16), 1);

    SegmentedToggle icons;
    QFont font = icons.font();
    // A fixed pixel size keeps the expected heights independent of the system's font.
    font.setPixelSize(12);
    icons.setFont(font);
    icons.setSegmentIcon(0, squareIcon());
    icons.setSegmentIcon(1, squareIcon());
    // The padding counts above and below: 22 + 2 × 2 = 26, and with a text 22 + 2 × 4 = 30.
    EXPECT_EQ(icons.sizeHint().height(), 26) << "22 and automatic padding 2";
    icons.setSegmentText(1, QStringLiteral("Text"));
    EXPECT_EQ(icons.sizeHint().height(), 30) << "with a text the padding is 4";
}

TEST(SegmentedToggle, DrawsItsColoursAtHalfAlphaWhileDisabled) {
    SegmentedToggle toggle;
    toggle.setInactiveBackgroundColor(QColor(0, 0, 255));
    toggle.setActiveBackgroundColor(QColor(255, 0, 0));
    toggle.resize(100, 24);
    // Each call renders anew, so it shows the toggle's state at that moment. The image starts
    // transparent and the render flags leave out the window background, so the alpha read back
    // comes from the toggle's own painting, which the disabled check relies on.
    const auto pixelAt = [&toggle](QPoint point) {
        QImage image(toggle.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        toggle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(point);
    };
    // With two segments on 100 px, x = 25 and x = 75 are the middles of the halves, clear of the
    // border and the divider.
    EXPECT_EQ(pixelAt({75, 12}), QColor(0, 0, 255)) << "the other segment";
    EXPECT_EQ(pixelAt({25, 12}), QColor(255, 0, 0)) << "the current one";
    toggle.setEnabled(false);
    // Half of 255 is 127.5, hence the tolerance of 1.
    EXPECT_NEAR(pixelAt({75, 12}).alpha(), 127, 1);
}

TEST(SegmentedToggle, TheStyleSheetSetsAllSevenColours) {
    QFile sheet(QStringLiteral(":/Resources/Dark.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    SegmentedToggle toggle;
    toggle.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // The toggle is not shown here, and Qt applies a style sheet's properties when a widget is
    // polished, so polishing is forced before the colours are read.
    toggle.ensurePolished();
    EXPECT_EQ(toggle.inactiveBackgroundColor(), QColor(0x3f, 0x3f, 0x3f));
    EXPECT_EQ(toggle.activeBackgroundColor(), QColor(0x7B, 0x2C, 0xBF));
    EXPECT_EQ(toggle.borderColor(), QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(toggle.dividerColor(), QColor(0x59, 0x59, 0x59));
    EXPECT_EQ(toggle.inactiveTextColor(), QColor(0xe6, 0xe6, 0xe6));
    EXPECT_EQ(toggle.activeTextColor(), QColor(0xff, 0xff, 0xff));
    EXPECT_EQ(toggle.focusBorderColor(), QColor(0xa8, 0x6a, 0xdd));
}

} // namespace
