/*
 * Checks how figure motion bindings and recording options are written to XML and read back. Small
 * helpers turn XML text into a binding map with options, and a map back into text, so a test can
 * state its input as a string and compare plain values. The reader takes options in and changes
 * them in place, which is why the starting options matter as much as the text. The round trip test
 * compares both the values and a second writing; the tests after it feed hand-made attributes and
 * elements to pin defaults, clamping and refusal.
 */
#include "XmlTestSupport.h"

#include "core/DefaultMouthLook.h"
#include "motion/MotionBindingXml.h"

#include <gtest/gtest.h>

namespace {

// Both results of one read, kept together because the reader fills them from the same element.
struct Read {
    MotionBindingMap bindings;
    MotionOptions options;
};

// The options passed in are the state the reader starts from, so an attribute missing from the
// text can show either the caller's value or a reset, depending on the field.
Read readBindings(const QString& xml, MotionOptions options = {}) {
    Read read{{}, options};
    XmlAt at(xml);
    readMotionBindingsXml(at.reader, read.bindings, read.options);
    return read;
}

// With null options the text holds bindings alone, without attributes such as mirror.
QString written(const MotionBindingMap& bindings, const MotionOptions* options = nullptr) {
    return writtenXml([&](XmlWriter& w) { writeMotionBindingsXml(w, bindings, options); });
}

// The figure number is already given here, so the attributes passed in must not name it again: XML
// allows an attribute once per element. Both texts go in through one arg call, so a percent sign
// in the first is not taken for a place marker. An empty map gives a default binding instead of
// reading through begin().
MotionBinding bindingFrom(const QString& attributes, const QString& children = {}) {
    const Read read = readBindings(QStringLiteral("<MotionBindings><Binding figure=\"1\" %1>%2"
                                                  "</Binding></MotionBindings>")
                                       .arg(attributes, children));
    return read.bindings.empty() ? MotionBinding() : read.bindings.begin()->second;
}

// Two figures: one with every field away from its default, three mouth
// looks of its own (colours, shape, brush and a brush override) and the
// lists; one left at the defaults but for a part.
MotionBindingMap fullSet() {
    MotionBinding posed;
    posed.figureId = 4;
    posed.partSegment[0] = 7;
    posed.partOffset[0] = 12.5;
    posed.partSegment[4] = 9;
    posed.partOffset[4] = -0.333333;
    posed.partPad[4] = 2;
    posed.limbEnabled[1] = false;
    posed.rest = true;
    posed.leftEye = 3;
    posed.rightEyePad = -10;
    posed.blink = 5;
    // The angle brackets and ampersand have to be escaped in XML, so this name comes back only if
    // writing and reading agree on the escaping.
    posed.blinkChannel = QStringLiteral("Blink <&>");
    posed.blinkSkew = -40;
    posed.turn = 6;
    posed.turnSpeed = 100;
    posed.nodPad = 12;
    posed.mouth = 8;
    posed.mouthClip = false;
    posed.mouthLips = true;
    posed.mouthLipStyle = 7;
    posed.mouthHold = 3;
    posed.mouthOpenClosed = true;
    posed.mouthOpenButton = 9;
    // Unbound shapes (-1) stand beside frame 0, which is a real frame: the two must stay distinct
    // in the file.
    posed.mouthFrames = {3, -1, 5, -1, 0};
    posed.morphs = {{QStringLiteral("jaw"), 4}, {QStringLiteral("Aa"), 0}};
    posed.mouthButtons = {{0.5, 10}};
    posed.mouthKeys = {{0.25, Qt::Key_O}};
    posed.frameKeys = {{2, Qt::Key_P}};
    // The second entry has nothing bound. An Expression element without a segment reads as segment
    // 0, so this -1 has to be written out to come back as -1.
    posed.expressions = {{6, QStringLiteral("Brow"), 7, 40}, {-1, QString(), -1, 90}};
    MouthLook& wide = posed.mouthLooks[0];
    wide.thickness = 2.75;
    wide.lineColor = QColor(10, 20, 30, 200);
    wide.exaggerate = 1.5;
    wide.maxOpen = 0.25;
    wide.upperLift = 0.5;
    wide.taper = 0.3;
    wide.accents = true;
    wide.smirk = 1.75;
    wide.mood = -0.5;
    MouthLook& brushed = posed.mouthLooks[3];
    brushed.fillColor = QColor(Qt::green);
    // The brush is assigned before its override is set, since the assignment replaces the whole
    // settings object and would drop an override made earlier.
    brushed.brush = StrokeBrushSettings(2);
    brushed.brush.setOverride(BrushSetting::Spacing, 0.9); // not the brush's own spacing
    posed.mouthLooks[10].tongueColor = QColor(1, 2, 3);
    MotionBinding plain;
    plain.figureId = 8;
    plain.partSegment[14] = 1;
    // The reader takes the map key and figureId from the same figure attribute, so the two must
    // agree here for a binding to be found again under its key.
    return {{4, posed}, {8, plain}};
}

// Part offsets are not compared here, and of the mouth buttons and the keys only the counts are; a
// difference in those shows only where the rewritten text differs from the first.
void expectSame(const MotionBinding& back, const MotionBinding& b) {
    EXPECT_EQ(back.figureId, b.figureId);
    EXPECT_EQ(back.partSegment, b.partSegment);
    EXPECT_EQ(back.partPad, b.partPad);
    EXPECT_EQ(back.limbEnabled, b.limbEnabled);
    EXPECT_EQ(back.rest, b.rest);
    EXPECT_EQ(std::tie(back.leftEye, back.rightEye, back.leftEyePad, back.rightEyePad),
              std::tie(b.leftEye, b.rightEye, b.leftEyePad, b.rightEyePad));
    EXPECT_EQ(std::tie(back.blink, back.blinkChannel, back.blinkSkew, back.turn, back.turnSpeed,
                       back.nod, back.nodPad),
              std::tie(b.blink, b.blinkChannel, b.blinkSkew, b.turn, b.turnSpeed, b.nod, b.nodPad));
    EXPECT_EQ(std::tie(back.mouth, back.mouthClip, back.mouthLips, back.mouthLipStyle,
                       back.mouthHold, back.mouthOpenClosed, back.mouthOpenButton),
              std::tie(b.mouth, b.mouthClip, b.mouthLips, b.mouthLipStyle, b.mouthHold,
                       b.mouthOpenClosed, b.mouthOpenButton));
    EXPECT_EQ(back.mouthFrames, b.mouthFrames);
    EXPECT_EQ(back.morphs, b.morphs);
    // The sizes are asserted before the loop indexes both lists. A failed assert leaves only this
    // helper, which has to return void for it, and the calling test goes on.
    ASSERT_EQ(back.mouthButtons.size(), b.mouthButtons.size());
    ASSERT_EQ(back.expressions.size(), b.expressions.size());
    for (std::size_t i = 0; i < b.expressions.size(); ++i)
        EXPECT_EQ(std::tie(back.expressions[i].segment, back.expressions[i].channel,
                           back.expressions[i].source, back.expressions[i].speed),
                  std::tie(b.expressions[i].segment, b.expressions[i].channel,
                           b.expressions[i].source, b.expressions[i].speed));
    EXPECT_EQ(back.mouthKeys.size(), b.mouthKeys.size());
    EXPECT_EQ(back.frameKeys.size(), b.frameKeys.size());
    for (std::size_t style = 0; style < b.mouthLooks.size(); ++style)
        EXPECT_EQ(back.mouthLooks[style], b.mouthLooks[style]) << style;
}

// What is written is read back whole: a write, read and write again gives
// the same bytes, and every field comes back as it was.
TEST(MotionBindingXml, AFullSetRoundTripsByteForByte) {
    const MotionBindingMap original = fullSet();
    MotionOptions options;
    options.mirror = false;
    options.followPosition = true;
    options.strength = 40;
    options.smooth = 70;
    options.recordVoice = true;
    options.countdown = false;
    // 18 is the highest button the reader takes; 19 would come back as 0.
    options.recordButton = 18;
    options.stopFrame = 0;
    const QString first = written(original, &options);
    EXPECT_EQ(first.count(QStringLiteral("<MouthLook")), 3) << "only the looks that differ";
    // Frames count from zero in memory and from one in the file, so stop frame 0 is written as 1.
    // That leaves 0 in the file to mean no stop frame, which reads as -1.
    EXPECT_TRUE(first.contains(QStringLiteral("stopFrame=\"1\"")));
    // The read starts from default options, not from the ones just written, so the reader is not
    // handed the expected values.
    const Read read = readBindings(first);
    ASSERT_EQ(read.bindings.size(), 2u);
    for (const auto& [id, binding] : original) {
        SCOPED_TRACE(id);
        expectSame(read.bindings.at(id), binding);
    }
    EXPECT_EQ(std::tie(read.options.mirror, read.options.followPosition, read.options.strength,
                       read.options.smooth, read.options.recordVoice, read.options.countdown,
                       read.options.recordButton, read.options.stopFrame),
              std::tie(options.mirror, options.followPosition, options.strength, options.smooth,
                       options.recordVoice, options.countdown, options.recordButton,
                       options.stopFrame));
    // Writing what was read must give the first text again, which also catches a change in order
    // or number format that the field checks would pass.
    EXPECT_EQ(written(read.bindings, &read.options), first);
    EXPECT_FALSE(written(original).contains(QStringLiteral("mirror=")))
        << "a library item carries no options";
    EXPECT_TRUE(written({}, &options).isEmpty()) << "no bindings, no element";
}

// A default binding writes none of the fields left at their usual values.
TEST(MotionBindingXml, UsualValuesAreLeftOut) {
    MotionBinding plain;
    MouthLook quiet = defaultMouthLook(2);
    // Not quite zero, yet small enough for the writer to leave mood out. The look still gets its
    // element, as the smirk check below shows.
    quiet.mood = 0.00005;
    quiet.thickness = 3.0;
    plain.mouthLooks[2] = quiet;
    const QString xml = written({{2, plain}});
    for (const char* absent : {"limbHold", "turnSpeed", "nodSpeed", "mouthHold", "mouthOpenClosed",
                               "leftEyePad", "mood=", "accents", "<Part", "<MouthFrame"})
        EXPECT_FALSE(xml.contains(QLatin1String(absent))) << absent;
    EXPECT_TRUE(xml.contains(QStringLiteral("smirk=\"1\"")));
}

// Options: what is missing takes the usual value or keeps the old one, and
// out-of-range values are clamped or refused.
TEST(MotionBindingXml, OptionsReadByTheirRules) {
    // The flags start opposite to what a missing attribute gives, so a reset is visible: mirror
    // goes from false to true, followPosition and recordVoice from true to false. Countdown,
    // strength, smooth and the stop frame keep what they had.
    MotionOptions before;
    before.mirror = false;
    before.strength = 33;
    before.smooth = 44;
    before.countdown = false;
    before.recordButton = 9;
    before.stopFrame = 12;
    before.followPosition = true;
    before.recordVoice = true;
    const MotionOptions kept = readBindings(QStringLiteral("<MotionBindings/>"), before).options;
    EXPECT_TRUE(kept.mirror);
    EXPECT_FALSE(kept.followPosition);
    EXPECT_FALSE(kept.recordVoice);
    EXPECT_EQ(kept.strength, 33);
    EXPECT_EQ(kept.smooth, 44);
    EXPECT_FALSE(kept.countdown);
    EXPECT_EQ(kept.recordButton, 0) << "the button is always read";
    EXPECT_EQ(kept.stopFrame, 12);

    // Strength is clamped to 0 to 100, but text that is no number, or too large for an int, gives
    // 0 and not the nearest bound. Buttons are refused rather than clamped: 5 and 19 become 0,
    // while 7 and 18 stay. Stop frames shift down by one, so 8 gives 7, and 0 or less gives -1.
    const struct {
        const char* attributes;
        int strength, recordButton, stopFrame;
    } cases[] = {
        {"strength=\"150\" recordButton=\"5\" stopFrame=\"1\"", 100, 0, 0},
        {"strength=\"-4\" recordButton=\"7\" stopFrame=\"0\"", 0, 7, -1},
        {"strength=\"x\" recordButton=\"18\" stopFrame=\"-5\"", 0, 18, -1},
        {"strength=\"99999999999\" recordButton=\"19\" stopFrame=\"8\"", 0, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const MotionOptions read =
            readBindings(QStringLiteral("<MotionBindings %1/>").arg(QLatin1String(c.attributes)))
                .options;
        EXPECT_EQ(read.strength, c.strength);
        EXPECT_EQ(read.recordButton, c.recordButton);
        EXPECT_EQ(read.stopFrame, c.stopFrame);
    }
}

// Binding attributes: missing segment ids read as unbound, numbers are
// clamped, flags follow their one-or-zero rules.
TEST(MotionBindingXml, BindingAttributesReadByTheirRules) {
    const MotionBinding missing = bindingFrom(QString());
    EXPECT_EQ(std::tie(missing.leftEye, missing.rightEye, missing.blink, missing.mouth,
                       missing.turn, missing.nod),
              std::tuple(-1, -1, -1, -1, -1, -1));
    EXPECT_TRUE(missing.mouthClip);
    EXPECT_FALSE(missing.rest || missing.mouthImage || missing.mouthLips ||
                 missing.mouthOpenClosed);
    EXPECT_EQ(std::tie(missing.turnSpeed, missing.nodSpeed, missing.mouthHold),
              std::tuple(90, 90, 1));

    const MotionBinding high = bindingFrom(
        QStringLiteral("turnSpeed=\"150\" nodSpeed=\"-3\" blinkSkew=\"-300\" mouthHold=\"9\" "
                       "mouthLipStyle=\"12\" limbHold=\"5\" mouthClip=\"yes\" rest=\"1\""));
    EXPECT_EQ(
        std::tie(high.turnSpeed, high.nodSpeed, high.blinkSkew, high.mouthHold, high.mouthLipStyle),
        std::tuple(100, 0, -100, 3, 10));
    // limbHold is a bit mask in which a set bit turns a limb off: 5 is binary 101, so limbs 0 and
    // 2 are disabled and the other four stay enabled.
    EXPECT_EQ(high.limbEnabled, (std::array{false, true, false, true, true, true}));
    // The text "yes" is neither one nor zero, and the flag stays on.
    EXPECT_TRUE(high.mouthClip);
    EXPECT_TRUE(high.rest);
    EXPECT_EQ(bindingFrom(QStringLiteral("mouthHold=\"0\" limbHold=\"64\"")).mouthHold, 1);
    // 64 is bit 6, one past the last of the six limbs, so no limb changes.
    EXPECT_EQ(bindingFrom(QStringLiteral("limbHold=\"64\"")).limbEnabled,
              MotionBinding().limbEnabled);
}

// Children: entries outside their ranges or without an input are ignored;
// unknown elements and content are skipped.
TEST(MotionBindingXml, ChildrenOutsideTheirRangesAreIgnored) {
    // Ranges are probed just past their ends: part 15 follows the last part, 14, and shape 5 the
    // last shape, 4. A pad or key of 0, or none at all, counts as no input and drops the entry.
    const MotionBinding b = bindingFrom(
        QString(),
        QStringLiteral("<Part id=\"15\" segment=\"2\"/><Part id=\"-1\" segment=\"2\"/>"
                       "<Part id=\"3\" segment=\"7\" offset=\"0.5\"><Junk/></Part>"
                       "<MouthFrame shape=\"5\" frame=\"1\"/><MouthFrame frame=\"4\"/>"
                       "<MouthButton pad=\"0\" pos=\"1\"/><MouthButton pos=\"0.5\" pad=\"9\"/>"
                       "<MouthKey pos=\"1\"/><FrameKey frame=\"3\" key=\"0\"/>"
                       "<Expression channel=\"Smile\" speed=\"300\"/>"
                       "<Morph channel=\"jaw\" source=\"3\"/><Morph channel=\"jaw\"/>"
                       "<Unknown><Part id=\"1\" segment=\"9\"/></Unknown>"));
    // The whole array is compared, so the Part inside the unknown element, with id 1, would show
    // if the reader went into elements it should skip.
    std::array<int, motionBodyPartCount> parts;
    parts.fill(-1);
    parts[3] = 7;
    EXPECT_EQ(b.partSegment, parts);
    EXPECT_EQ(b.partOffset[3], 0.5);
    // A MouthFrame without a shape goes to shape 0, hence the 4 in first place.
    EXPECT_EQ(b.mouthFrames, (std::array{4, -1, -1, -1, -1}));
    ASSERT_EQ(b.mouthButtons.size(), 1u);
    EXPECT_EQ(b.mouthButtons[0].pad, 9);
    EXPECT_TRUE(b.mouthKeys.empty());
    EXPECT_TRUE(b.frameKeys.empty());
    ASSERT_EQ(b.expressions.size(), 1u);
    // The missing segment reads as 0 but the missing source as -1, and speed 300 is clamped to
    // 100.
    EXPECT_EQ(std::tie(b.expressions[0].segment, b.expressions[0].source, b.expressions[0].speed),
              std::tuple(0, -1, 100));
    EXPECT_EQ(b.morphs.at(QStringLiteral("jaw")), 0) << "the later element wins";
}

// Bindings: the later of two for one figure wins; a negative figure is
// dropped; one without a figure binds figure 0; other elements are skipped.
TEST(MotionBindingXml, BindingsKeyedByTheirFigure) {
    const Read read = readBindings(QStringLiteral(
        "<MotionBindings><Binding figure=\"3\" mouth=\"1\"/><Binding figure=\"3\" mouth=\"2\"/>"
        "<Binding figure=\"-1\"/><Binding/><Other figure=\"5\"/><Binding figureId=\"6\"/>"
        "</MotionBindings>"));
    // Three remain: figure 3 once, figure 0 from the element without a number, and figure 6.
    ASSERT_EQ(read.bindings.size(), 3u);
    EXPECT_EQ(read.bindings.count(6), 1u) << "the older attribute name";
    EXPECT_EQ(read.bindings.at(3).mouth, 2);
    EXPECT_EQ(read.bindings.at(0).figureId, 0);
}

// A look element names its style; one outside the styles, or with values
// that are no numbers, leaves the presets in place; numbers are clamped.
TEST(MotionBindingXml, LooksAreClampedAndHostileOnesKeepThePresets) {
    const MotionBinding hostile = bindingFrom(
        QString(),
        QStringLiteral("<MouthLook style=\"11\" thickness=\"9\"/>"
                       "<MouthLook style=\"-1\" thickness=\"9\"><Spacing>0.5</Spacing></MouthLook>"
                       "<MouthLook style=\"2\" thickness=\"nan\" exaggerate=\"inf\"/>"));
    // Every style is checked, not just the ones named: defaultMouthLook turns an unknown style
    // into style 0, and a reader doing the same would put thickness 9 there.
    for (std::size_t style = 0; style < hostile.mouthLooks.size(); ++style)
        EXPECT_EQ(hostile.mouthLooks[style], defaultMouthLook(int(style))) << style;

    // Without a style attribute the element applies to style 0. The look is copied out because the
    // binding holding it is a temporary that ends with this statement.
    const MouthLook clamped =
        bindingFrom(QString(),
                    QStringLiteral("<MouthLook thickness=\"100\" maxOpen=\"0\" mood=\"2\" "
                                   "smirk=\"-1\" accents=\"1\" line=\"#ff00ff00\"/>"))
            .mouthLooks[0];
    EXPECT_EQ(clamped.thickness, 40.0);
    EXPECT_EQ(clamped.maxOpen, 0.05);
    EXPECT_EQ(clamped.mood, 1.0);
    EXPECT_EQ(clamped.smirk, 0.0);
    EXPECT_TRUE(clamped.accents);
    // Qt reads eight hex digits as alpha, red, green, blue, so the leading ff is full opacity and
    // the colour is plain green.
    EXPECT_EQ(clamped.lineColor, QColor(0, 255, 0));
}

// Presets and clamping of the looks themselves.
TEST(MotionBindingXml, PresetsAndClamp) {
    EXPECT_EQ(defaultMouthLook(11), defaultMouthLook(0));
    EXPECT_EQ(defaultMouthLook(-1), defaultMouthLook(0));
    // Style 10 has a fully transparent line by default.
    EXPECT_EQ(defaultMouthLook(10).lineColor.alpha(), 0);
    MouthLook look;
    look.thickness = 0.1;
    look.exaggerate = 5;
    look.smirk = -1;
    look.mood = -2;
    look.lineColor = QColor(1, 2, 3, 4);
    look.clamp();
    EXPECT_EQ(std::tie(look.thickness, look.exaggerate, look.smirk, look.mood),
              std::tuple(0.5, 3.0, 0.0, -1.0));
    // clamp() leaves colours alone, even a nearly transparent one with alpha 4.
    EXPECT_EQ(look.lineColor, QColor(1, 2, 3, 4));
    const MotionBinding fresh;
    EXPECT_TRUE(fresh.mouthClip);
    EXPECT_EQ(fresh.mouthFrames, (std::array{-1, -1, -1, -1, -1}));
    EXPECT_EQ(fresh.limbEnabled, (std::array{true, true, true, true, true, true}));
}

} // namespace
