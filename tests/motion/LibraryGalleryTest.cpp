/*
 * Checks the gallery that shows library cards and the stick-figure sketches its thumbnails are
 * made of. The gallery tests feed in rows of headers and cards, then compare the computed
 * rectangles, the current card and the number of change signals. The sketch tests build lines from
 * a pose, compare their order, colour and length, and render some of them to images. Only the
 * thumbnail strip test needs the motion library to be available.
 */
#include "motion/LibraryGallery.h"
#include "motion/MotionLibrary.h"
#include "motion/PoseSketch.h"

#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// Builds gallery entries from id and title pairs; an id of -1 makes a header, other ids make
// cards.
std::vector<LibraryGalleryEntry> entries(const std::vector<std::pair<int, QString>>& rows) {
    std::vector<LibraryGalleryEntry> out;
    for (const auto& [id, title] : rows)
        out.push_back({id, title, QString(), QString(), 0.0f});
    return out;
}

TEST(LibraryGalleryTest, LayoutAtWidth400) {
    LibraryGallery gallery;
    std::vector<std::pair<int, QString>> rows = {{-1, "Move"}};
    for (int i = 0; i < 8; ++i)
        rows.push_back({i, QStringLiteral("Card %1").arg(i)});
    gallery.setEntries(entries(rows));
    const std::vector<LibraryGalleryCell> cells = gallery.layoutCells(400);
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_TRUE(cells[0].isHeader);
    EXPECT_EQ(cells[0].labelRect, QRect(2, 2, 396, 20));
    // Four columns share the width left after two margins of 2 and three gaps of 6: (400 - 4 - 18)
    // / 4 gives 94 in whole pixels. The header ends at 22 and a gap of 4 puts the first row at 26.
    EXPECT_EQ(cells[1].cellRect, QRect(2, 26, 94, 110));
    EXPECT_EQ(cells[1].thumbRect, QRect(4, 28, 90, 90));
    EXPECT_EQ(cells[1].labelRect, QRect(6, 26 + 92, 86, 16));
    EXPECT_EQ(cells[2].cellRect.x(), 102);
    // The fifth card opens the second row: 26 + 110 + 6 = 142.
    EXPECT_EQ(cells[5].cellRect.topLeft(), QPoint(2, 142));
    EXPECT_EQ(gallery.contentHeight(400), 253);

    // Narrower than 26 lays out as 26.
    const LibraryGalleryCell tiny = gallery.layoutCells(3)[1];
    // The same sum at the least width, (26 - 4 - 18) / 4, leaves one pixel per card, so no
    // rectangle becomes empty or negative. The label still starts 2 below the cell's top plus the
    // thumbnail's side.
    EXPECT_EQ(tiny.cellRect.width(), 1);
    EXPECT_EQ(tiny.thumbRect.size(), QSize(1, 1));
    EXPECT_EQ(tiny.labelRect.y(), tiny.cellRect.y() + 3);
}

TEST(LibraryGalleryTest, FilterHidesCardsAndEmptyHeadersAndMovesTheCurrentCard) {
    LibraryGallery gallery;
    QSignalSpy changed(&gallery, &LibraryGallery::currentIndexChanged);
    gallery.setEntries(entries(
        {{-1, "Jump"}, {0, "Jump"}, {1, "Long jump"}, {2, "JUMPING"}, {-1, "Fight"}, {3, "Jab"}}));
    EXPECT_EQ(gallery.currentId(), 0);
    gallery.setCurrentId(3);
    // Drops the signals from filling the gallery and picking card 3, so the counts below belong to
    // the filter alone.
    changed.clear();
    // The filter is trimmed, ignores case and matches inside a title. Card 3 gets hidden while it
    // is current, so the selection moves to the first visible card with a single signal.
    gallery.setFilter(QStringLiteral("  jump "));
    const auto& items = gallery.items();
    EXPECT_FALSE(items[1].hidden || items[2].hidden || items[3].hidden);
    EXPECT_TRUE(items[4].hidden && items[5].hidden);
    EXPECT_EQ(gallery.currentId(), 0);
    EXPECT_EQ(changed.count(), 1);

    gallery.setFilter(QStringLiteral("zzz"));
    EXPECT_EQ(gallery.currentId(), -1);
    EXPECT_EQ(changed.count(), 2);
    // Arrows fall through with nothing to select.
    QTest::keyClick(&gallery, Qt::Key_Right);
    EXPECT_EQ(changed.count(), 2);
    // The same text again does nothing, even over new entries.
    gallery.setEntries(entries({{7, "zzz top"}}));
    // Replacing the entries may itself change the current card, so the spy is emptied before the
    // repeated filter.
    changed.clear();
    gallery.setFilter(QStringLiteral("zzz"));
    EXPECT_EQ(changed.count(), 0);
}

TEST(LibraryGalleryTest, ArrowsMoveByOneAndByARowAndStopAtTheEnds) {
    LibraryGallery gallery;
    std::vector<std::pair<int, QString>> rows = {{-1, "A"}};
    for (int i = 0; i < 6; ++i)
        rows.push_back({i, QStringLiteral("c%1").arg(i)});
    gallery.setEntries(entries(rows));
    QSignalSpy changed(&gallery, &LibraryGallery::currentIndexChanged);
    QTest::keyClick(&gallery, Qt::Key_Down);
    EXPECT_EQ(gallery.currentId(), 4);
    // A full row down from card 4 would be card 8, so the move stops at the last card, 5.
    QTest::keyClick(&gallery, Qt::Key_Down);
    EXPECT_EQ(gallery.currentId(), 5);
    QTest::keyClick(&gallery, Qt::Key_Right);
    EXPECT_EQ(gallery.currentId(), 5);
    // The Right press on the last card raised no signal; only the two Down presses count.
    EXPECT_EQ(changed.count(), 2);
    QTest::keyClick(&gallery, Qt::Key_Up);
    EXPECT_EQ(gallery.currentId(), 1);
    QTest::keyClick(&gallery, Qt::Key_Left);
    // The second Left press is already at card 0 and must not step onto the header.
    QTest::keyClick(&gallery, Qt::Key_Left);
    EXPECT_EQ(gallery.currentId(), 0);
}

TEST(LibraryGalleryTest, ThumbnailsAnimateOverTheDuration) {
    LibraryGalleryItem item;
    item.duration = 2.0f;
    item.thumbnails.resize(10);
    // The clock wraps at the duration: 3.0 in a 2 second action is 1.0, half way, so image 5 of
    // 10.
    EXPECT_EQ(LibraryGallery::thumbnailIndex(item, 3.0), 5);
    EXPECT_EQ(LibraryGallery::thumbnailIndex(item, 0.0), 0);
    item.thumbnails.resize(1);
    EXPECT_EQ(LibraryGallery::thumbnailIndex(item, 3.0), 0);

    LibraryGallery gallery;
    gallery.advanceAnimation(1.0); // a first tick only starts the clock
    EXPECT_EQ(gallery.animationClock(), 0.0);
    QTest::qWait(30);
    gallery.advanceAnimation(2.0);
    EXPECT_GT(gallery.animationClock(), 0.0);
    // The clock must gain less than 1.0, the difference between the two arguments.
    EXPECT_LT(gallery.animationClock(), 1.0);
}

TEST(PoseSketchTest, EmptyPoseStillDrawsASpineNeckAndHead) {
    const PoseSketch sketch = buildPoseSketch(PoseFrame(), 0, false);
    // Y grows downwards, so the spine rises from the hips to -52. The neck is the second line, and
    // the head raises the top bound to -71.
    ASSERT_EQ(sketch.lines.size(), 2u);
    EXPECT_NEAR(sketch.lines[0].to.y(), -52.0, 1e-9);
    EXPECT_NEAR(sketch.lines[0].to.x(), 0.0, 1e-9);
    EXPECT_EQ(sketch.lines[1].colour, partColor(0));
    EXPECT_TRUE(sketch.hasHead && sketch.hasBounds);
    EXPECT_NEAR(sketch.minY, -60.0 - 11.0, 1e-4);
}

TEST(PoseSketchTest, LimbChainsNeedTheirParentsAndFillMissingEnds) {
    PoseFrame pose;
    // Fills one part for view 0, the view the sketches below are built for; a part without its
    // valid flag counts as missing.
    const auto set = [&](int part, double angle, float factor = 0.0f) {
        pose.angles[0][part] = float(angle);
        pose.angleValid[0][part] = true;
        pose.lengthFactors[part] = factor;
    };
    set(8, pi / 2, 1.5f); // left thigh alone: 63 pixels
    set(12, pi / 2);      // right shin without its thigh: nothing
    set(2, 0.0);
    set(3, 0.0); // left forearm without a hand: a 14 pixel hand straight on
    const PoseSketch sketch = buildPoseSketch(pose, 0, false);
    ASSERT_GE(sketch.lines.size(), 5u);
    EXPECT_NEAR(sketch.lines[0].to.y() - sketch.lines[0].from.y(), 63.0, 1e-4);
    // Legs come before the spine in the list, so a spine at index 1 proves that the lone right
    // shin added no line.
    EXPECT_EQ(sketch.lines[1].colour, partColor(1)); // straight on to the spine
    const PoseSketchLine& hand = sketch.lines.back();
    EXPECT_EQ(hand.colour, partColor(4));
    EXPECT_NEAR(hand.to.x() - hand.from.x(), 14.0, 1e-4);

    // A shin without a foot gets one at the shin's angle minus a quarter turn.
    PoseFrame leg;
    // Parts 11 and 12 point straight down, so the added foot at pi / 2 - pi / 2 = 0 runs along
    // positive x.
    leg.angles[0][11] = leg.angles[0][12] = float(pi / 2);
    leg.angleValid[0][11] = leg.angleValid[0][12] = true;
    const PoseSketch withFoot = buildPoseSketch(leg, 0, false);
    EXPECT_EQ(withFoot.lines[2].colour, partColor(13));
    EXPECT_NEAR(withFoot.lines[2].to.x() - withFoot.lines[2].from.x(), 16.0, 1e-4);
}

TEST(PoseSketchTest, TravelAndRendering) {
    PoseFrame pose;
    pose.rootZ = 0.5f;
    // The last argument turns travel on. The same forward rootZ moves the figure right in view 4
    // and left in view 0, and without travel the hips stay at x 0.
    const PoseSketch right = buildPoseSketch(pose, 4, true);
    const PoseSketch left = buildPoseSketch(pose, 0, true);
    EXPECT_GT(right.lines[0].from.x(), 0.0);
    EXPECT_LT(left.lines[0].from.x(), 0.0);
    EXPECT_EQ(buildPoseSketch(pose, 4, false).lines[0].from.x(), 0.0);

    // A side of 7 is raised to 64 and a ratio of 0.5 to 1. Bounds without any extent still have to
    // give an image.
    const QImage small = renderPoseSketch(right, 0, 0, 0, 0, 7, 0.5);
    EXPECT_EQ(small.size(), QSize(64, 64));
    EXPECT_EQ(small.devicePixelRatio(), 1.0);
    const QImage sharp =
        renderPoseSketch(right, right.minX, right.minY, right.maxX, right.maxY, 64, 2.0);
    EXPECT_EQ(sharp.size(), QSize(128, 128));
    // The head is drawn in its colour somewhere in the top part.
    bool head = false;
    // Scans the upper half of the 128 pixel image and stops at the first match, so a later pixel
    // cannot reset the result.
    for (int y = 0; y < 64 && !head; ++y)
        for (int x = 0; x < 128 && !head; ++x)
            head = sharp.pixelColor(x, y) == QColor(255, 214, 90);
    EXPECT_TRUE(head);
}

TEST(PoseSketchTest, ThumbnailStrips) {
    // The strips are sampled from the library, so the test stops here when it did not load.
    ASSERT_TRUE(MotionLibrary::instance().isAvailable());
    // A pose gives one still image and an action ten. An index outside the list, 10 for poses or
    // -1 for actions, gives an empty strip.
    EXPECT_EQ(makeLibraryThumbnails(true, 0, facingAngle(0), 0.0, false, 1.0).size(), 1u);
    EXPECT_TRUE(makeLibraryThumbnails(true, 10, facingAngle(0), 0.0, false, 1.0).empty());
    const std::vector<QImage> walk =
        makeLibraryThumbnails(false, 0, facingAngle(0), 0.0, false, 1.0);
    ASSERT_EQ(walk.size(), 10u);
    // Differing images show that the strip samples the walk at several times instead of repeating
    // one pose.
    EXPECT_NE(walk[0], walk[3]);
    EXPECT_TRUE(makeLibraryThumbnails(false, -1, 0.0, 0.0, false, 1.0).empty());
}

} // namespace
