/*
 * Round-trip and tolerance tests for the XML of images, image groups, clips, characters and mouth
 * setups. Most tests build a value in memory, write it to a string, read that string back and
 * compare, while others start from hand-written XML in an older or damaged shape. Image bytes get
 * the closest look, since they can be stored in a shared asset map by key or inline in the XML,
 * and both ways must read back alike. The local helpers make small real PNGs and wrap the readers
 * so that each test can work with plain strings and vectors.
 */
#include "XmlTestSupport.h"

#include "ProjectFixture.h"

#include "core/clips/Character.h"
#include "lipsync/MouthSetupXml.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "project/ClipsXml.h"
#include "project/ImagesXml.h"
#include "project/ProjectLoadState.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Encodes a real 3 by 2 PNG in memory. The width of 3 is checked after reading, which proves the
// bytes were decoded and not just carried along.
QByteArray pngOf(const QColor& color) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Image imageWith(int id, const QByteArray& bytes) {
    Image image;
    image.id = id;
    // Images hold their bytes as base64, whereas asset keys are computed from the raw PNG bytes.
    image.encodedData = bytes.toBase64();
    return image;
}

std::vector<Image> readImages(const QString& xml, const AssetMap& assets = {}) {
    XmlAt at(xml);
    std::vector<Image> images;
    readImagesXml(at.reader, assets, images);
    return images;
}

std::vector<Group> readClips(const QString& xml) {
    XmlAt at(xml);
    ProjectLoadState state;
    std::vector<Group> clips;
    readClipsXml(at.reader, state, clips);
    // Every clip read through this helper must also leave the legacy frames of the load state
    // empty.
    EXPECT_TRUE(state.legacyFrames.empty());
    return clips;
}

} // namespace

TEST(ImagesXml, ImageGroupIdsRoundTripInOrder) {
    ImageGroup group;
    group.groupId = 3;
    // The ids are deliberately unsorted, so a reader or writer that sorts them would fail.
    group.imageIds = {4, 9, 2};
    ImageGroup empty;
    empty.groupId = 5;
    // The number in the element name is the position in the list, not the id: group 3 is
    // ImageGroup_0. A group without images still writes an empty ImageIds, which must read as no
    // ids and not as a single 0.
    const QString xml = writtenXml([&](XmlWriter& w) { writeImageGroupsXml(w, {group, empty}); });
    EXPECT_EQ(xml, QStringLiteral("<ImageGroups><ImageGroup_0><GroupId>3</GroupId><ImageIds>4,9,2"
                                  "</ImageIds></ImageGroup_0><ImageGroup_1><GroupId>5</GroupId>"
                                  "<ImageIds></ImageIds></ImageGroup_1></ImageGroups>"));
    XmlAt at(xml);
    std::vector<ImageGroup> read;
    readImageGroupsXml(at.reader, read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].imageIds, (std::vector<int>{4, 9, 2}));
    EXPECT_TRUE(read[1].imageIds.empty());
}

TEST(ImagesXml, BytesGoByKeyOnceOrInlineAndLinkedOrCapturedImagesCarryNone) {
    const QByteArray red = pngOf(Qt::red);
    Image linked;
    linked.id = 3;
    linked.sourcePath = QStringLiteral("/seq/f001.png");
    linked.linkedExternal = true;
    // The linked image does have bytes in memory; the point is that they are not written, and only
    // its path is kept.
    linked.encodedData = red.toBase64();
    Image captured;
    captured.id = 4;
    captured.captureFileName = QStringLiteral("take_0001.jpg");
    Image capturedWithBytes = imageWith(5, red);
    capturedWithBytes.captureFileName = QStringLiteral("take_0002.jpg");
    const std::vector<Image> images{imageWith(1, red), imageWith(2, red), linked, captured,
                                    capturedWithBytes};

    AssetMap assets;
    const QString byKey = writtenXml([&](XmlWriter& w) { writeImagesXml(w, images, &assets); });
    const QString key = assetKeyOf(red);
    // Images 1, 2 and 5 share the same PNG, so the map stores it once while three elements refer
    // to its key.
    EXPECT_EQ(assets.size(), 1u);
    EXPECT_EQ(byKey.count("<ImageHash>" + key + "</ImageHash>"), 3);
    EXPECT_TRUE(byKey.contains(QStringLiteral(
        "<Image_2><ImagePath>/seq/f001.png</ImagePath><ImageId>3</ImageId>"
        "<LinkedExternal>true</LinkedExternal><ClearImage>false</ClearImage></Image_2>")));
    EXPECT_TRUE(byKey.contains(QStringLiteral(
        "<Image_3><ImagePath></ImagePath><ImageId>4</ImageId><ClearImage>false</ClearImage>"
        "<CaptureFileName>take_0001.jpg</CaptureFileName></Image_3>")));
    // A null asset map makes the writer put the base64 text inline, repeated for each of the three
    // images that carry bytes.
    const QString inlined = writtenXml([&](XmlWriter& w) { writeImagesXml(w, images, nullptr); });
    EXPECT_EQ(inlined.count("<ImageData>" + QString::fromLatin1(red.toBase64())), 3);

    // The inline form is read with an empty asset map, so it has to be complete by itself. Both
    // forms must give the same images.
    for (const std::vector<Image>& read : {readImages(byKey, assets), readImages(inlined)}) {
        ASSERT_EQ(read.size(), 5u);
        EXPECT_EQ(read[0].encodedData, red.toBase64());
        EXPECT_EQ(read[0].pixmap.width(), 3);
        EXPECT_TRUE(read[2].linkedExternal);
        EXPECT_TRUE(read[2].encodedData.isEmpty());
        EXPECT_EQ(read[3].captureFileName, QStringLiteral("take_0001.jpg"));
        EXPECT_TRUE(read[3].encodedData.isEmpty());
    }
    // A capture file name does not by itself suppress the bytes: the fifth image has both and
    // keeps both.
    for (const std::vector<Image>& read : {readImages(byKey, assets), readImages(inlined)}) {
        EXPECT_EQ(read[4].captureFileName, QStringLiteral("take_0002.jpg"));
        EXPECT_EQ(read[4].encodedData, red.toBase64());
    }
}

TEST(ImagesXml, HostileImagesReadWithoutBytesOrPaths) {
    // No asset map is passed, so the hash in the first image has nothing to resolve to. The Stray
    // element is not an image and adds no entry, which leaves four.
    const std::vector<Image> read = readImages(QStringLiteral(
        "<Images><Image_0><ImageHash>deadbeef</ImageHash><ImageId>7</ImageId></Image_0>"
        "<Image_1><ImageData>bm90IGFuIGltYWdl</ImageData></Image_1>"
        "<Image_2><CaptureFileName>../../etc/passwd</CaptureFileName></Image_2>"
        "<Stray><ImageId>9</ImageId></Stray><Image_3><Mystery><ImageId>8</ImageId></Mystery>"
        "</Image_3></Images>"));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].id, 7);
    // An unknown key leaves the image in the list with its id but without bytes.
    EXPECT_TRUE(read[0].encodedData.isEmpty());
    EXPECT_TRUE(read[1].pixmap.isNull());
    // A capture name that contains directory parts is read as empty.
    EXPECT_TRUE(read[2].captureFileName.isEmpty());
    // The id nested inside the unknown Mystery element must not be taken for the image's own, so
    // the default of -1 remains.
    EXPECT_EQ(read[3].id, -1);
}

TEST(ClipsXml, ClipRoundTripsWithLayersLinksAndLookTargets) {
    Group clip;
    clip.id = 6;
    clip.name = QStringLiteral("Arm");
    clip.path = QStringLiteral("rig/arm");
    clip.length = 12.5;
    clip.width = 30;
    clip.origin = {1.5, -2};
    clip.handleStart = {0.25, 0.125};
    clip.handleEnd = {0.75, 0.875};
    Layer shown;
    shown.name = QStringLiteral("Ink");
    shown.frames[0].figures = {richFigure(2)};
    // Copied after the figure is added, so both layers hold a figure with the same segment ids and
    // differ only in the settings below.
    Layer hidden = shown;
    hidden.visible = false;
    hidden.locked = true;
    hidden.color = QColor(10, 20, 30);
    clip.clipLayers = {shown, hidden};
    // Look targets are kept only if some frame has that id, so a real segment id is needed here;
    // 4242 is the one that matches nothing.
    const int segment = shown.frames[0].figures[0].segments.front().id;
    clip.lookTargets = {segment, 4242};
    clip.morphLinks = {{QStringLiteral("smile"), 2, segment, QStringLiteral("grin")}};
    clip.mouthSetup.present = true;
    clip.mouthSetup.roles = {0, 3};

    const QString xml = writtenXml([&](XmlWriter& w) { writeClipsXml(w, {clip}, nullptr); });
    const std::vector<Group> read = readClips(xml);
    ASSERT_EQ(read.size(), 1u);
    const Group& back = read[0];
    EXPECT_EQ(back.id, 6);
    EXPECT_EQ(back.name, clip.name);
    EXPECT_EQ(back.path, clip.path);
    EXPECT_EQ(back.length, 12.5);
    EXPECT_EQ(back.origin, clip.origin);
    EXPECT_EQ(back.handleStart, clip.handleStart);
    EXPECT_EQ(back.handleEnd, clip.handleEnd);
    EXPECT_EQ(back.lookTargets, std::vector<int>{segment}) << "ids no frame has are dropped";
    EXPECT_EQ(back.morphLinks, clip.morphLinks);
    EXPECT_EQ(back.mouthSetup, clip.mouthSetup);
    ASSERT_EQ(back.clipLayers.size(), 2u);
    EXPECT_TRUE(back.clipLayers[0].visible);
    EXPECT_FALSE(back.clipLayers[1].visible);
    EXPECT_TRUE(back.clipLayers[1].locked);
    EXPECT_EQ(back.clipLayers[1].color, hidden.color);
    // The reader dropped 4242, so it is removed from the source before the two texts are compared.
    // Comparing whole texts also covers written fields that have no check of their own above.
    clip.lookTargets = {segment};
    EXPECT_EQ(writtenXml([&](XmlWriter& w) { writeClipsXml(w, read, nullptr); }),
              writtenXml([&](XmlWriter& w) { writeClipsXml(w, {clip}, nullptr); }));
}

TEST(ClipsXml, OlderClipsGetOneLayerOfTheirFrames) {
    // These groups have no layers, only frames directly below the group, or none at all. The three
    // frames must end up in a single layer under keys 0, 1 and 2.
    const std::vector<Group> read = readClips(QStringLiteral(
        "<Groups><Group_0><GroupId>1</GroupId><Frames><Frame_0/><Frame_1/><Frame_2/></Frames>"
        "</Group_0><Group_1><GroupId>2</GroupId></Group_1><Mystery/></Groups>"));
    ASSERT_EQ(read.size(), 2u);
    ASSERT_EQ(read[0].clipLayers.size(), 1u);
    std::vector<int> keys;
    for (const auto& [key, frame] : read[0].clipLayers[0].frames)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(read[1].clipLayers.size(), 1u);
    // A group without any frames still gets a layer with one frame at 0, so code after loading
    // finds a layer and a frame in it.
    EXPECT_EQ(read[1].clipLayers[0].frames.size(), 1u);
    EXPECT_TRUE(read[1].clipLayers[0].frames.contains(0));
}

TEST(ClipsXml, CharactersKeepTheirPartsAndArtBounds) {
    Character character;
    character.id = 3;
    character.name = QStringLiteral("Hero");
    character.activePart = 1;
    // The two flags are visible and locked, in that order, followed by the offset and the art
    // bounds. Head is hidden and locked, the opposite of Body, so swapped flags would show up.
    CharacterPart head{6, QStringLiteral("Head"), false, true, {4, -2}, QRectF(10, 20, 30, 40)};
    CharacterPart body{7, QStringLiteral("Body"), true, false, {}, {}};
    character.parts = {head, body};
    const QString xml = writtenXml([&](XmlWriter& w) { writeCharactersXml(w, {character}); });
    EXPECT_TRUE(xml.contains(QStringLiteral("<Part_1><GroupId>7</GroupId><Name>Body</Name>"
                                            "<Visible>true</Visible><Locked>false</Locked>"
                                            "<OffsetX>0</OffsetX><OffsetY>0</OffsetY></Part_1>")))
        << "no bounds without a width and a height";
    XmlAt at(xml);
    std::vector<Character> read;
    readCharactersXml(at.reader, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], character);
    // Missing bounds read back as a null rectangle.
    EXPECT_TRUE(read[0].parts[1].artBounds.isNull());
}

TEST(MouthSetupXml, RoundTripsAndConvertsOlderCueLetters) {
    MouthSetup setup;
    setup.present = true;
    setup.kind = MouthSetup::MorphChannelStops;
    setup.shapeSet = 1;
    // The index is the drawing and 0 means no role is written, so only entries 1 and 3 appear in
    // the XML. The last entry is not 0, which lets the reader recover the length of 4 from frame 3
    // and fill the gaps with 0.
    setup.roles = {0, 2, 0, 5};
    // Unlike a role of 0, a phoneme on frame 0 is written, because 0 is a valid drawing here.
    setup.phonemes = {{QStringLiteral("ai"), 1}, {QStringLiteral("mbp"), 0}};
    setup.morphChannel = QStringLiteral("Mouth");
    setup.morphStops = {{0.125, QStringLiteral("o")}, {0.5, QString()}};
    const QString xml = writtenXml([&](XmlWriter& w) { writeMouthSetup(w, setup); });
    EXPECT_EQ(xml,
              QStringLiteral("<MouthSetup kind=\"2\" shape=\"1\" tovarin=\"1\" morph=\"Mouth\">"
                             "<Role frame=\"1\" role=\"2\"/><Role frame=\"3\" role=\"5\"/>"
                             "<Phoneme key=\"ai\" frame=\"1\"/><Phoneme key=\"mbp\" frame=\"0\"/>"
                             "<MorphStop pos=\"0.125\" key=\"o\"/></MouthSetup>"));
    MouthSetup read;
    XmlAt at(xml);
    readMouthSetup(at.reader, read);
    MouthSetup expected = setup;
    // The stop at 0.5 has an empty key and is not written, so it is taken out of the expected
    // value.
    expected.morphStops.pop_back();
    EXPECT_EQ(read, expected);
    // A default setup writes no element at all.
    EXPECT_EQ(writtenXml([](XmlWriter& w) { writeMouthSetup(w, MouthSetup()); }), QString());

    // With tovarin at 0 the phoneme keys are older cue letters and get converted, in upper or
    // lower case: C becomes "e", d becomes "ai" and X becomes "rest". The setup above is written
    // with 1 and its keys come back unchanged.
    XmlAt older(
        QStringLiteral("<MouthSetup tovarin=\"0\"><Phoneme key=\"C\" frame=\"4\"/>"
                       "<Phoneme key=\"d\" frame=\"2\"/><Phoneme key=\"X\" frame=\"0\"/>"
                       "<Role frame=\"2000000000\" role=\"1\"/><Role frame=\"-1\" role=\"1\"/>"
                       "</MouthSetup>"));
    MouthSetup converted;
    readMouthSetup(older.reader, converted);
    EXPECT_EQ(converted.phonemes, (std::map<QString, int>{{QStringLiteral("ai"), 2},
                                                          {QStringLiteral("e"), 4},
                                                          {QStringLiteral("rest"), 0}}));
    // Roles are stored by drawing index, so following frame 2000000000 would grow the list to two
    // billion entries, and -1 has no place in it. Both are ignored and the list stays empty.
    EXPECT_TRUE(converted.roles.empty()) << "out-of-range drawing indexes are not followed";
}
