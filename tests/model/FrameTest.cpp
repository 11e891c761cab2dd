/*
 * Checks how Frame copies its contents, finds figures and clip changes, records clip edits and
 * renumbers figure references, and how pixmaps turn into Base64 text and back. A clip change is
 * keyed by figure id and segment id together; the setters create or extend the one entry for a
 * pair. A group frame or image index that was not written holds ClipChange::NotRecorded, which the
 * reading methods turn into -1.
 */
#include "model/Frame.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

Figure figureWithId(int id, const QString& text = QString()) {
    Figure figure;
    figure.id = id;
    figure.setText(text);
    return figure;
}

} // namespace

TEST(FrameTest, DefaultsAndCopies) {
    Frame frame;
    EXPECT_TRUE(frame.figures.empty());
    EXPECT_EQ(frame.tweenType, 0);
    EXPECT_EQ(frame.tweenStepAmount, 1);
    EXPECT_FALSE(frame.clipOnlyChange);
    EXPECT_TRUE(frame.clipChanges.empty());
    EXPECT_TRUE(frame.morphChannels.empty());

    frame.figures.push_back(figureWithId(4, "a"));
    frame.tweenType = 3;
    frame.tweenStepAmount = 2;
    frame.clipOnlyChange = true;
    // Filled by position, so reordering the members of ClipChange would change what is stored
    // here.
    frame.clipChanges.push_back({4, 9, 5, -2, {{"smile", 0.5}}, true, 1.0, 2.0});
    MorphChannel channel;
    channel.name = "smile";
    frame.morphChannels.push_back(channel);

    const Frame copy(frame);
    Frame assigned;
    assigned = frame;
    // The cast gives both pointers the type const Frame*. Without it the braced list would mix
    // const Frame* and Frame*, and its element type could not be deduced.
    for (const Frame* f : {&copy, static_cast<const Frame*>(&assigned)}) {
        ASSERT_EQ(f->figures.size(), 1u);
        EXPECT_EQ(f->figures[0].text(), "a");
        EXPECT_EQ(f->tweenType, 3);
        EXPECT_EQ(f->tweenStepAmount, 2);
        EXPECT_TRUE(f->clipOnlyChange);
        EXPECT_EQ(f->clipChanges, frame.clipChanges);
        EXPECT_EQ(f->morphChannels, frame.morphChannels);
    }
}

TEST(FrameTest, LookupsTakeTheFirstMatch) {
    Frame frame;
    // Id 2 stands at positions 0 and 2 with different texts, so each lookup shows which one it
    // took. figureIds keeps the repeat.
    frame.figures = {figureWithId(2, "first"), figureWithId(5), figureWithId(2, "second")};
    ASSERT_NE(frame.findFigure(2), nullptr);
    EXPECT_EQ(frame.findFigure(2)->text(), "first");
    EXPECT_EQ(frame.figureById(2).text(), "first");
    EXPECT_EQ(frame.figureIndex(2), 0);
    EXPECT_EQ(frame.figureIndex(5), 1);
    EXPECT_EQ(frame.figureIds(), (std::vector<int>{2, 5, 2}));

    EXPECT_EQ(frame.findFigure(7), nullptr);
    EXPECT_EQ(frame.figureIndex(7), -1);
    // findFigure reports a miss as null and figureIndex as -1, but figureById gives a figure with
    // default values, so only its id of -1 marks the miss.
    const Figure missing = frame.figureById(7);
    EXPECT_EQ(missing.id, -1);
    EXPECT_EQ(missing.thickness, Figure().thickness);
}

TEST(FrameTest, ClipChangesMatchByPairAndReadNotRecordedAsNone) {
    Frame frame;
    frame.clipOnlyChange = true;
    ClipChange unrecorded;
    unrecorded.figureId = 1;
    unrecorded.segmentId = 2;
    // Has the same pair (1, 2) but group frame 6. If the last match won, the check below would
    // read 6 instead of NotRecorded.
    ClipChange later = unrecorded;
    later.groupFrame = 6;
    ClipChange other = unrecorded;
    other.segmentId = 3;
    other.imageIndex = 4;
    frame.clipChanges = {unrecorded, later, other};

    const ClipChange* change = frame.clipChangeFor(1, 2);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->groupFrame, ClipChange::NotRecorded);
    EXPECT_EQ(change->groupFrameOrPlayOn(), -1);
    EXPECT_EQ(change->imageIndexOrNone(), -1);
    EXPECT_EQ(frame.clipChangeFor(1, 3)->imageIndexOrNone(), 4);
    EXPECT_EQ(frame.clipChangeFor(2, 2), nullptr);
}

TEST(FrameTest, ClipSettersWriteOnlyWhatTheyCarryIntoOneEntryPerPair) {
    Frame frame;
    // Creates the entry for (1, 2) with group frame 3. The next call carries only image 5, and its
    // NotRecorded must leave the 3 alone.
    frame.setClipFrame(1, 2, 3, ClipChange::NotRecorded);
    frame.setClipFrame(1, 2, ClipChange::NotRecorded, 5);
    frame.setClipLook(1, 2, 4.0, -1.0);
    frame.setClipMorphWeight(1, 2, QStringLiteral("smile"), 0.5);
    // An empty name writes nothing: the pair (1, 2) keeps just its "smile" weight, and (1, 3) gets
    // no entry at all.
    frame.setClipMorphWeight(1, 2, QString(), 1.0);
    frame.setClipMorphWeight(1, 3, QString(), 1.0);
    ASSERT_EQ(frame.clipChanges.size(), 1u) << "an empty morph name adds no entry";
    const ClipChange& change = frame.clipChanges.front();
    EXPECT_EQ(change.groupFrame, 3) << "kept by the image-only write";
    EXPECT_EQ(change.imageIndex, 5);
    EXPECT_TRUE(change.hasLook);
    EXPECT_EQ(QPointF(change.lookX, change.lookY), QPointF(4.0, -1.0));
    EXPECT_EQ(change.morphWeights, (QMap<QString, double>{{QStringLiteral("smile"), 0.5}}));

    // A look of 0, 0 still counts as a write, so this creates the entry for (1, 3) that the empty
    // name did not.
    frame.setClipLook(1, 3, 0.0, 0.0);
    ASSERT_EQ(frame.clipChanges.size(), 2u);
    EXPECT_EQ(frame.clipChanges.back().groupFrame, ClipChange::NotRecorded);
    EXPECT_TRUE(frame.clipChanges.back().morphWeights.isEmpty());
}

TEST(FrameTest, PixmapTextRoundTrip) {
    EXPECT_TRUE(pixmapToBase64(QPixmap()).isEmpty());
    EXPECT_TRUE(pixmapFromBase64(QByteArray()).isNull());
    // Here the Base64 is valid but the bytes are no image; the next line passes text that is not
    // Base64. Both must end in a null pixmap.
    EXPECT_TRUE(pixmapFromBase64(QByteArray("not an image").toBase64()).isNull());
    EXPECT_TRUE(pixmapFromBase64("%%%").isNull());

    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 255));
    // One corner pixel differs from the rest, so a flipped or mirrored result would show. PNG is
    // lossless, which allows the exact colour comparison at the end.
    image.setPixelColor(2, 1, QColor(200, 100, 50, 255));
    const QByteArray text = pixmapToBase64(QPixmap::fromImage(image));
    EXPECT_TRUE(QByteArray::fromBase64(text).startsWith("\x89PNG"));
    const QPixmap back = pixmapFromBase64(text);
    ASSERT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.toImage().pixelColor(2, 1), QColor(200, 100, 50, 255));
}

TEST(FrameTest, RemapFigureIdsRenumbersReferences) {
    Frame frame;
    frame.figures.push_back(figureWithId(1));
    ClipChange mapped;
    mapped.figureId = 1;
    ClipChange kept;
    kept.figureId = 8;
    frame.clipChanges = {mapped, kept};
    MorphChannel driven;
    driven.driver.fig = 1;
    frame.morphChannels = {driven};

    // The map runs from old id to new. References to 1 become 21, and 8 stays because it has no
    // entry. The figure's own id also stays 1, so figures have to be renumbered separately.
    frame.remapFigureIds({{1, 21}, {2, 22}});
    EXPECT_EQ(frame.clipChanges[0].figureId, 21);
    EXPECT_EQ(frame.clipChanges[1].figureId, 8);
    EXPECT_EQ(frame.morphChannels[0].driver.fig, 21);
    EXPECT_EQ(frame.figures[0].id, 1);
}
