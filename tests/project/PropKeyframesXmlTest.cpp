/*
 * Checks the XML form of scene-property keyframes in both directions: the text the writer gives
 * for a PropKeyframes, and the keys the reader makes of hand-written elements. keysXml goes from
 * keys to text and readKeys from text to keys, and the first test joins the two into a round trip.
 * readFrame wraps a few children in one frame, so that a single reading rule can be tested at a
 * time. Every test builds its own keys, so the order the tests run in does not matter.
 */
#include "XmlTestSupport.h"

#include "model/PropKeyframes.h"
#include "project/PropKeyframesXml.h"

#include <gtest/gtest.h>

namespace {

QString keysXml(const PropKeyframes& keys) {
    return writtenXml(
        [&](XmlWriter& w) { writePropKeyframesXml(w, keys, nullptr, nullptr, nullptr); });
}

// Reading starts from empty keys, so whatever a test finds in the result came from the XML.
PropKeyframes readKeys(const QString& xml) {
    PropKeyframes keys;
    XmlAt at(xml);
    readPropKeyframesXml(at.reader, keys, {});
    return keys;
}

// The children land on frame 7, so callers look under key 7. A track without that key means that
// none of the children called for one.
PropKeyframes readFrame(const QString& children) {
    return readKeys("<PropKeyframes><PropKeyframe_7>" + children +
                    "</PropKeyframe_7></PropKeyframes>");
}

} // namespace

TEST(PropKeyframesXml, EveryTrackReadsBackEqual) {
    // Keys with nothing set give no text at all, not even an empty PropKeyframes element.
    EXPECT_EQ(keysXml(PropKeyframes()), QString());

    PropKeyframes keys;
    // Default keys sit beside filled ones in the camera, background and wind tracks: a default key
    // must come back as a key, not vanish because its fields hold nothing special.
    keys.cameraKeys[0] = CameraKey();
    keys.cameraKeys[4] = CameraKey{12.5, -3, 1.5, 45, 2};
    SoundKey sound;
    sound.soundFile = QStringLiteral("/sounds/step.wav");
    sound.displayName = QStringLiteral("step.wav");
    sound.volume = 40;
    keys.soundKeys[2] = sound;
    BackgroundKey background;
    background.paint = GradientData::fromColors(QColor(10, 20, 30), QColor(200, 100, 0), 2);
    background.link.link(QStringLiteral("sky"));
    background.backgroundId = 3;
    background.tweenType = 1;
    keys.backgroundKeys[0] = BackgroundKey();
    keys.backgroundKeys[4] = background;
    SceneFx grain;
    grain.kind = SceneFx::Grain;
    grain.tweenType = 1;
    keys.sceneFxKeys[4] = {grain};
    keys.sceneFxKeys[9] = {}; // an empty stack is not written
    keys.windKeys[6] = WindKeyframe{270, 2.5, 1, 3};
    keys.windKeys[8] = WindKeyframe();
    keys.physicsStartMarkers = {2};
    keys.physicsEndMarkers = {6};
    FxClip clip;
    clip.id = 3;
    clip.type = SceneFx::Vhs;
    keys.sceneFxClips = {clip};
    keys.nextSceneFxClipId = 4;

    const QString xml = keysXml(keys);
    EXPECT_TRUE(xml.startsWith("<PropKeyframes><PropKeyframe_0><CameraSet>true</CameraSet>"
                               "<BackgroundSet>true</BackgroundSet>"));
    // Frame 9 is known only through its empty effect stack, so its element appears without
    // children. Both spellings of an empty element are accepted.
    EXPECT_TRUE(xml.contains("<PropKeyframe_9></PropKeyframe_9>") ||
                xml.contains("<PropKeyframe_9/>"));
    // Unlike a default camera key, a default wind key writes its values out along with the flag.
    EXPECT_TRUE(xml.contains("<WindSet>true</WindSet><WindAngle>0</WindAngle><WindStrength>0"
                             "</WindStrength><WindTurbulence>3</WindTurbulence></PropKeyframe_8>"));
    EXPECT_TRUE(xml.endsWith("<SceneFxClips nextId=\"4\"><Clip id=\"3\" scope=\"2\" type=\"8\" "
                             "enabled=\"1\" stack=\"0\" in=\"0\" out=\"-1\"/></SceneFxClips>"
                             "</PropKeyframes>"));
    // The empty stack at frame 9 left nothing to read, so the key is missing after the round trip
    // and has to leave the expectation too. The other tracks are expected back as they were.
    PropKeyframes expected = keys;
    expected.sceneFxKeys.erase(9);
    const PropKeyframes read = readKeys(xml);
    EXPECT_EQ(read.cameraKeys, expected.cameraKeys);
    EXPECT_EQ(read.soundKeys, expected.soundKeys);
    EXPECT_EQ(read.backgroundKeys, expected.backgroundKeys);
    EXPECT_EQ(read.sceneFxKeys, expected.sceneFxKeys);
    EXPECT_EQ(read.windKeys, expected.windKeys);
    EXPECT_EQ(read.physicsStartMarkers, expected.physicsStartMarkers);
    EXPECT_EQ(read.physicsEndMarkers, expected.physicsEndMarkers);
    EXPECT_EQ(read.sceneFxClips, expected.sceneFxClips);
    EXPECT_EQ(read.nextSceneFxClipId, 4);
    // Writing both again also covers fields that the comparisons above do not name. The first text
    // cannot serve here, since it still holds the empty element of frame 9.
    EXPECT_EQ(keysXml(read), keysXml(expected));
}

TEST(PropKeyframesXml, DefaultCameraKeyIsTheSetFlagAlone) {
    PropKeyframes keys;
    keys.cameraKeys[3] = CameraKey();
    EXPECT_EQ(keysXml(keys), "<PropKeyframes><PropKeyframe_3><CameraSet>true</CameraSet>"
                             "</PropKeyframe_3></PropKeyframes>");
}

TEST(PropKeyframesXml, ReaderRulesPerGroup) {
    // A frame without a camera key gives a key of -1 in every field, so a missing key shows up as
    // a failed comparison or can be expected outright, where a bare at(7) would throw.
    const auto camera = [](const QString& children) {
        const PropKeyframes keys = readFrame(children);
        return keys.cameraKeys.count(7) ? keys.cameraKeys.at(7) : CameraKey{-1, -1, -1, -1, -1};
    };
    // TweenCamera set to true stands for tween type 1, but an explicit CameraTweenType wins
    // whichever of the two comes first.
    EXPECT_EQ(camera("<TweenCamera>true</TweenCamera>").tweenType, 1);
    EXPECT_EQ(
        camera("<CameraTweenType>5</CameraTweenType><TweenCamera>true</TweenCamera>").tweenType, 5);
    EXPECT_EQ(
        camera("<TweenCamera>true</TweenCamera><CameraTweenType>5</CameraTweenType>").tweenType, 5);
    EXPECT_EQ(camera("<CameraSet>yes</CameraSet>").tweenType, -1); // no key
    // A value makes the key by itself, without CameraSet.
    EXPECT_EQ(camera("<CameraScale>2</CameraScale>").scale, 2);

    // at(7) throws when there is no key, so these lines also show that a single wind value makes a
    // key without WindSet.
    const auto wind = [](const QString& children) { return readFrame(children).windKeys.at(7); };
    // Angles wrap into one turn: -30 + 360 = 330, and 725 - 2 * 360 = 5.
    EXPECT_EQ(wind("<WindAngle>-30</WindAngle>").angle, 330);
    EXPECT_EQ(wind("<WindAngle>725</WindAngle>").angle, 5);
    // Strength is held within 0 to 10, and a value that is not a number becomes 0.
    EXPECT_EQ(wind("<WindStrength>12</WindStrength>").strength, 10);
    EXPECT_EQ(wind("<WindStrength>-1</WindStrength>").strength, 0);
    EXPECT_EQ(wind("<WindStrength>nan</WindStrength>").strength, 0);
    EXPECT_EQ(wind("<WindAngle>10</WindAngle>"), (WindKeyframe{10, 0, 3, 1}));

    // With the second colour alone given, the gradient still gets two stops; the first takes the
    // default background colour.
    const PropKeyframes background =
        readFrame("<UseGradient>true</UseGradient><GradientColor>#ff0000</GradientColor>");
    ASSERT_EQ(background.backgroundKeys.at(7).paint.stops.size(), 2u);
    EXPECT_EQ(background.backgroundKeys.at(7).paint.lastColor(), QColor(255, 0, 0));
    EXPECT_EQ(background.backgroundKeys.at(7).paint.firstColor(), QColor(242, 242, 240));

    // The set flag drops a stack read before it; an empty stack leaves the key empty.
    const QString two = "<SceneFxStack><SceneFx_0><Type>Grain</Type></SceneFx_0>"
                        "<SceneFx_5><Type>Noise</Type></SceneFx_5><Other/></SceneFxStack>";
    // Entries count by their element, not their number: the gap between 0 and 5 adds nothing, and
    // neither does the unknown child.
    EXPECT_EQ(readFrame(two).sceneFxKeys.at(7).size(), 2u);
    EXPECT_TRUE(readFrame(two + "<FrameFxSet>true</FrameFxSet>").sceneFxKeys.at(7).empty());
    EXPECT_TRUE(
        readFrame("<FrameFxSet>true</FrameFxSet><SceneFxStack/>").sceneFxKeys.at(7).empty());
    // Without the flag an empty stack makes no key. With it, as above, the key exists and holds
    // nothing, so count and not at must be asked here.
    EXPECT_EQ(readFrame("<SceneFxStack/>").sceneFxKeys.count(7), 0u);

    // A frame number that cannot be parsed is taken as 0, so the key is found there.
    EXPECT_EQ(readKeys("<PropKeyframes><PropKeyframe_x><CameraSet>true</CameraSet>"
                       "</PropKeyframe_x></PropKeyframes>")
                  .cameraKeys.count(0),
              1u);
    // Frames beyond the timeline are skipped, not allocated.
    EXPECT_TRUE(readKeys("<PropKeyframes><PropKeyframe_99999999999><CameraSet>true</CameraSet>"
                         "</PropKeyframe_99999999999><PropKeyframe_-2><WindSet>true</WindSet>"
                         "</PropKeyframe_-2></PropKeyframes>")
                    .isEmpty());
}

// The second element for frame 7 replaces the whole frame and is not merged track by track: the
// camera and wind keys of the first are gone although the second does not mention them. The
// element between them is no frame, so its CameraSet counts for nothing.
TEST(PropKeyframesXml, ALaterChildOfAFrameReplacesTheEarlierOne) {
    const PropKeyframes keys = readKeys(
        "<PropKeyframes><PropKeyframe_7><CameraSet>true</CameraSet><WindSet>true</WindSet>"
        "<PhysicsEndMarker>true</PhysicsEndMarker></PropKeyframe_7><Junk><CameraSet/></Junk>"
        "<PropKeyframe_7><BackgroundSet>true</BackgroundSet><PhysicsEndMarker>false"
        "</PhysicsEndMarker><Volume>20</Volume></PropKeyframe_7></PropKeyframes>");
    EXPECT_TRUE(keys.cameraKeys.empty());
    EXPECT_TRUE(keys.windKeys.empty());
    EXPECT_TRUE(keys.physicsEndMarkers.empty());
    EXPECT_EQ(keys.backgroundKeys.count(7), 1u);
    // Volume alone is enough to make a sound key.
    EXPECT_EQ(keys.soundKeys.at(7).volume, 20);
}
