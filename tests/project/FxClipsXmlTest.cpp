/*
 * Checks that effect clips survive the trip to XML and back, and pins the exact text so that a
 * changed attribute name, order or number format fails. Two small helpers do the plumbing: one
 * captures what the writer emits as a string, the other feeds a string to the reader and returns
 * the clips together with the id counter. The first test compares against a full literal, the
 * later ones feed hand-written XML with missing, malformed or unknown parts. The counter is
 * checked along with the clips, because new ids depend on it staying ahead of those read.
 */
#include "XmlTestSupport.h"

#include "project/FxClipsXml.h"

#include <gtest/gtest.h>

namespace {

// The root name is fixed here, but the reader does not depend on it: other tests pass SceneFxClips
// or just L as the root.
QString clipsXml(const std::vector<FxClip>& clips, int nextId) {
    return writtenXml(
        [&](XmlWriter& w) { writeFxClipsXml(w, QStringLiteral("LayerFxClips"), clips, nextId); });
}

struct Read {
    std::vector<FxClip> clips;
    int nextId = 5;
};

// The counter goes in as well as out: the reader starts from the caller's value and may replace
// it. Starting at 3 and reading a clip with id 9 gives 10.
Read readClips(const QString& xml, int nextId = 5) {
    Read read;
    read.nextId = nextId;
    XmlAt at(xml);
    readFxClipsXml(at.reader, read.clips, read.nextId);
    return read;
}

FxPropertyValue number(double v) {
    FxPropertyValue value;
    value.number = v;
    return value;
}

} // namespace

TEST(FxClipsXml, ClipsWriteTheirGoldenFormAndReadBackEqual) {
    // An empty list writes no element at all, so the counter 9 is not stored either.
    EXPECT_EQ(clipsXml({}, 9), QString());

    FxClip scene;
    scene.id = 4;
    scene.scope = SceneScope;
    scene.type = 6;
    scene.in = 2;
    FxClip figure;
    figure.id = 7;
    figure.scope = FigureScope;
    figure.type = 1;
    figure.enabled = false;
    // Layer and figure appear in the XML for this clip only; the scene clip above leaves both at
    // their defaults and its element has neither attribute.
    figure.layer = 0;
    figure.figure = 7;
    figure.in = 3;
    figure.out = 20;
    figure.stack = 1;
    FxPropertyValue point;
    point.kind = FxPropertyValue::Point;
    point.number = 0.5;
    point.y = -2;
    FxPropertyValue on;
    on.kind = FxPropertyValue::Bool;
    on.flag = true;
    FxPropertyValue color;
    color.kind = FxPropertyValue::Color;
    // The alpha comes first in the written form, so red 1, green 2, blue 3, alpha 4 becomes
    // #04010203.
    color.color = QColor(1, 2, 3, 4);
    FxPropertyValue integer;
    integer.kind = FxPropertyValue::Integer;
    integer.integer = -3;
    // Key fields are frame, value, tween. 1/3 and 0.1 have no exact binary form, so they show that
    // enough digits are written to get the same double back. The "hard" property is not animated
    // yet has a key, which must still be written and read.
    figure.props = {
        {"glowBlurRadius", number(1.0 / 3.0), true, {{3, number(0.1), 2}, {9, number(70), 0}}},
        {"center", point, false, {}},
        {"hard", on, false, {{4, on, 1}}},
        {"tint", color, false, {}},
        {"count", integer, false, {}}};
    const QString xml = clipsXml({scene, figure}, 12);
    EXPECT_EQ(
        xml, "<LayerFxClips nextId=\"12\">"
             "<Clip id=\"4\" scope=\"2\" type=\"6\" enabled=\"1\" stack=\"0\" in=\"2\" out=\"-1\"/>"
             "<Clip id=\"7\" scope=\"0\" type=\"1\" enabled=\"0\" stack=\"1\" in=\"3\" out=\"20\" "
             "layer=\"0\" figure=\"7\">"
             "<Prop id=\"glowBlurRadius\" animated=\"1\"><Static kind=\"real\" "
             "v=\"0.3333333333333333\"/><Key f=\"3\" tween=\"2\" kind=\"real\" v=\"0.1\"/>"
             "<Key f=\"9\" tween=\"0\" kind=\"real\" v=\"70\"/></Prop>"
             "<Prop id=\"center\" animated=\"0\"><Static kind=\"point\" v=\"0.5\" y=\"-2\"/></Prop>"
             "<Prop id=\"hard\" animated=\"0\"><Static kind=\"flag\" v=\"true\"/>"
             "<Key f=\"4\" tween=\"1\" kind=\"flag\" v=\"true\"/></Prop>"
             "<Prop id=\"tint\" animated=\"0\"><Static kind=\"color\" v=\"#04010203\"/></Prop>"
             "<Prop id=\"count\" animated=\"0\"><Static kind=\"int\" v=\"-3\"/></Prop>"
             "</Clip></LayerFxClips>");
    const Read read = readClips(xml);
    EXPECT_EQ(read.nextId, 12);
    ASSERT_EQ(read.clips.size(), 2u);
    EXPECT_EQ(read.clips[0], scene);
    EXPECT_EQ(read.clips[1], figure);
}

TEST(FxClipsXml, ReaderRulesForMissingAndOddValues) {
    // Unknown elements (Other, Junk) are skipped without ending the read of their siblings, so
    // both clips arrive.
    const Read bare = readClips("<SceneFxClips><Clip enabled=\"false\"/><Other/>"
                                "<Clip id=\"9\" enabled=\"0\" in=\"x\" layer=\"-1\" "
                                "figure=\"99999999999\"><Prop id=\"a\" animated=\"true\">"
                                "<Key/><Static kind=\"flag\" v=\"1\"/><Static kind=\"color\" "
                                "v=\"nope\"/><Junk/></Prop><Junk/></Clip></SceneFxClips>",
                                3);
    ASSERT_EQ(bare.clips.size(), 2u);
    EXPECT_EQ(bare.clips[0].id, 0);
    EXPECT_TRUE(bare.clips[0].enabled); // only "0" disables
    EXPECT_EQ(bare.clips[0].out, -1);
    EXPECT_EQ(bare.clips[0].layer, -1);
    const FxClip& odd = bare.clips[1];
    EXPECT_FALSE(odd.enabled);
    // Text that is not a number, like "x", reads as 0 and does not reject the clip.
    EXPECT_EQ(odd.in, 0);
    EXPECT_EQ(odd.layer, -1);
    EXPECT_EQ(odd.figure, 0); // beyond 32 bits
    ASSERT_EQ(odd.props.size(), 1u);
    // The animated flag is written as 1 or 0, and the word "true" does not switch it on.
    EXPECT_FALSE(odd.props[0].animated);
    // With two Static elements the later one wins, so the kind is Color even though its text gives
    // no valid colour.
    EXPECT_EQ(odd.props[0].staticValue.kind, FxPropertyValue::Color);
    EXPECT_FALSE(odd.props[0].staticValue.color.isValid());
    ASSERT_EQ(odd.props[0].keys.size(), 1u);
    // A Key without attributes is kept with a default value, not dropped.
    EXPECT_EQ(odd.props[0].keys[0].value, FxPropertyValue());
    EXPECT_EQ(bare.nextId, 10); // raised past the ids read

    // A stored counter below 1 is lifted to 1, while a missing attribute leaves the caller's 6
    // alone.
    EXPECT_EQ(readClips("<L nextId=\"0\"/>").nextId, 1);
    EXPECT_EQ(readClips("<L nextId=\"-4\"/>").nextId, 1);
    EXPECT_EQ(readClips("<L/>", 6).nextId, 6);
    // This id is the largest 32-bit int, so id + 1 would overflow; the counter stays at 6.
    EXPECT_EQ(readClips("<L><Clip id=\"2147483647\"/></L>", 6).nextId, 6);
    XmlAt flag("<S kind=\"flag\" v=\"1\"/>");
    // The writer emits "true" for flags, but "1" is accepted too.
    EXPECT_TRUE(readFxPropertyValueAttributes(flag.reader.attributes()).flag);
}

TEST(FxClipsXml, ColourLinksTravelWithTheirClip) {
    FxClip glow;
    glow.id = 3;
    glow.scope = FigureScope;
    glow.colorLinks[0].link(QStringLiteral("sky"));
    glow.colorLinks[6].linked = true; // no swatch id: not in force, not written
    const QString xml = clipsXml({glow}, 4);
    EXPECT_TRUE(xml.contains("<Link slot=\"0\" swatch=\"sky\"/>")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("slot=\"6\""));
    const Read read = readClips(xml);
    ASSERT_EQ(read.clips.size(), 1u);
    // Slot 6 is lost on the way, so the links are checked one by one instead of comparing whole
    // clips.
    EXPECT_EQ(read.clips[0].colorLinks.size(), 1);
    EXPECT_EQ(read.clips[0].colorLinks.value(0).swatchId, QStringLiteral("sky"));
    // Slots outside the effect colours and links without a swatch are dropped.
    const Read odd = readClips("<LayerFxClips><Clip id=\"1\"><Link slot=\"11\" swatch=\"a\"/>"
                               "<Link slot=\"-1\" swatch=\"a\"/><Link slot=\"2\"/></Clip>"
                               "</LayerFxClips>");
    // The clip itself stays even when all of its links are dropped.
    ASSERT_EQ(odd.clips.size(), 1u);
    EXPECT_TRUE(odd.clips[0].colorLinks.isEmpty());
}
