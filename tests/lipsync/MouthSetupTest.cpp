/*
 * Checks how a mouth setup is turned into a drawing index or a morph position, from a phoneme key,
 * a mouth role or measured face values. Lookups by key or role walk through fallbacks and skip
 * drawings beyond the given count, while the face functions grade channels and let the best
 * candidate win. A drawing lookup that finds nothing gives -1. In the roles list the index is the
 * drawing and the value is its role, with 0 for none.
 */
#include "lipsync/LipSyncService.h"
#include "model/MouthSetupLookup.h"

#include <gtest/gtest.h>

namespace {

// Shape set 0 is used here with phoneme keys such as "ai", and shape set 1 with just "open" and
// "closed".
MouthSetup phonemeSetup(int shapeSet, std::map<QString, int> phonemes) {
    MouthSetup setup;
    setup.present = true;
    setup.kind = MouthSetup::PhonemeDrawings;
    setup.shapeSet = shapeSet;
    setup.phonemes = std::move(phonemes);
    return setup;
}

struct PhonemeCase {
    const char* name;
    int shapeSet;
    std::map<QString, int> phonemes;
    QString key;
    int drawingCount;
    int expected;
};

TEST(MouthSetupLookup, FrameForPhonemeFallsBackThroughRelatedShapes) {
    // Drawing indices are zero-based, so a count of 3 allows 0 to 2. That is why "ai" at 4 is
    // passed over in the second case and the related "o" at 1 is taken.
    const std::vector<PhonemeCase> cases = {
        {"trimmed and lowered, falls back to e", 0, {{"e", 3}}, "AI ", 5, 3},
        {"out of range skipped", 0, {{"ai", 4}, {"o", 1}}, "ai", 3, 1},
        {"unknown key takes first set-up drawing", 0, {{"mbp", 2}, {"e", 0}}, "x", 4, 0},
        {"etc reads as other", 0, {{"other", 2}, {"rest", 1}}, "etc", 4, 2},
        {"closed key tries closed first", 1, {{"open", 1}, {"closed", 0}}, "MBP", 2, 0},
        {"closed key without closed drawing", 1, {{"open", 1}}, "MBP", 2, 1},
        {"open key", 1, {{"open", 1}, {"closed", 0}}, "ai", 2, 1},
        {"no drawings", 0, {{"ai", 0}}, "ai", 0, -1},
        {"nothing set up", 0, {}, "ai", 4, -1},
    };
    for (const PhonemeCase& c : cases) {
        const MouthSetup setup = phonemeSetup(c.shapeSet, c.phonemes);
        EXPECT_EQ(frameForPhoneme(setup, c.key, c.drawingCount), c.expected) << c.name;
    }
}

TEST(MouthSetupLookup, FrameForRoleTakesFirstDrawingOfFallbackRoles) {
    MouthSetup setup;
    // Drawing 1 is closed (5) and drawing 2 is rest (1). No drawing is open, so the open role
    // falls back to rest at 2, ahead of the closed one.
    setup.roles = {0, 5, 1};
    EXPECT_EQ(frameForRole(setup, OpenMouthRole, 10), 2);
    EXPECT_EQ(frameForRole(setup, ClosedMouthRole, 10), 1);
    setup.roles = {1, 0, 5};
    // Closed drawing 2 lies beyond two drawings, so Rest at 0 serves.
    EXPECT_EQ(frameForRole(setup, ClosedMouthRole, 2), 0);
    // Roles run from 1 to 5. Asking for 0 must not match drawing 1, whose stored 0 means that it
    // has no role.
    EXPECT_EQ(frameForRole(setup, 0, 3), -1);
    EXPECT_EQ(frameForRole(setup, 6, 3), -1);
    EXPECT_EQ(frameForRole(setup, RestMouthRole, 0), -1);

    // Drawings 0, 2 and 3 are open (3), closed (5) and round (4). None is rest, so "etc" and
    // "rest" end up on the closed drawing 2.
    setup.roles = {3, 2, 5, 4};
    const std::vector<std::pair<const char*, int>> byKey = {
        {"ai", 0},  {"e", 1},  {"o", 3},   {"u", 3},    {"wq", 3},
        {"mbp", 2}, {"fv", 2}, {"etc", 2}, {"rest", 2}, {" MBP", 2}};
    for (const auto& [key, drawing] : byKey)
        EXPECT_EQ(frameForPhonemeByRole(setup, QString::fromLatin1(key), 4), drawing) << key;
}

TEST(MouthSetupLookup, RolesGrowAndReadZeroOutside) {
    MouthSetup setup;
    // Writing past the end pads the list with zeros, so drawings 0 to 6 still have no role.
    setRole(setup, 7, 2);
    EXPECT_EQ(setup.roles, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(roleAt(setup, 7), 2);
    EXPECT_EQ(roleAt(setup, 8), 0);
    EXPECT_EQ(roleAt(setup, -1), 0);
    // A negative index is ignored, which leaves the size at 8 below.
    setRole(setup, -1, 3);
    // A hostile index never makes the list huge.
    setRole(setup, maxMouthDrawingIndex + 1, 3);
    EXPECT_EQ(setup.roles.size(), 8u);
}

TEST(MouthSetupLookup, MorphStopsByKey) {
    MouthSetup setup;
    EXPECT_FALSE(hasMorphStops(setup));
    // The stop without a key can't be found by name: the blank key looked up below doesn't match
    // it.
    setup.morphStops = {{0.3, QString()}, {0.7, QStringLiteral("OTHER")}, {0.9, "mbp"}};
    EXPECT_TRUE(hasMorphStops(setup));
    double pos = -5.0;
    // The key is trimmed and lowered, and "etc" and "other" are the same shape, so " Etc" finds
    // the stop stored as "OTHER".
    EXPECT_TRUE(morphStopPosition(setup, QStringLiteral(" Etc"), &pos));
    EXPECT_DOUBLE_EQ(pos, 0.7);
    pos = -5.0;
    EXPECT_FALSE(morphStopPosition(setup, QStringLiteral("ai"), &pos));
    EXPECT_FALSE(morphStopPosition(setup, QStringLiteral("  "), &pos));
    // A stop for "mbp" exists, yet without a place for the result the lookup reports failure.
    // Failed lookups leave the caller's position untouched, hence the -5 at the end.
    EXPECT_FALSE(morphStopPosition(setup, QStringLiteral("mbp"), nullptr));
    EXPECT_DOUBLE_EQ(pos, -5.0);
}

TEST(MouthSetupLookup, ShapeNamesAndLabels) {
    EXPECT_EQ(phonemeKeys(),
              (QStringList{"ai", "e", "o", "u", "fv", "l", "mbp", "wq", "other", "rest"}));
    EXPECT_EQ(mouthShapeLabel("wq"), "W Q");
    EXPECT_EQ(mouthShapeLabel("closed"), "Closed");
    EXPECT_EQ(mouthShapeLabel("smile"), "smile");
    for (const char* key : {"rest", " MBP", "closed"})
        EXPECT_TRUE(isClosedMouthKey(QString::fromLatin1(key))) << key;
    for (const char* key : {"open", "ai", "etc", ""})
        EXPECT_FALSE(isClosedMouthKey(QString::fromLatin1(key))) << key;
    EXPECT_EQ(roleForPhoneme(" AI"), OpenMouthRole);
    EXPECT_EQ(roleForPhoneme("wq"), RoundMouthRole);
    EXPECT_EQ(roleForPhoneme("anything"), RestMouthRole);
    // Names and labels are parallel lists, so a channel added to one needs its entry in the other.
    EXPECT_EQ(mouthChannelNames().size(), mouthChannelLabels().size());
    EXPECT_EQ(mouthRoleLabels().at(ClosedMouthRole), "Closed");
}

TEST(MouthFromFace, ChannelGrades) {
    MouthValues v;
    // Closed lips count for little once the jaw is open: 1.0 with the jaw at 0.3 grades 0.15,
    // while 0.9 with the jaw at 0.1 grades a full 1.
    v.jawOpen = 0.3f;
    v.mouthClosed = 1.0f;
    EXPECT_FLOAT_EQ(mouthChannelScore(v, "mouthClose"), 0.15f);
    v.jawOpen = 0.1f;
    v.mouthClosed = 0.9f;
    EXPECT_FLOAT_EQ(mouthChannelScore(v, "mouthClose"), 1.0f);
    v.mouthStretch = 0.14f;
    EXPECT_FLOAT_EQ(mouthChannelScore(v, "mouthStretch"), 0.5f);
    EXPECT_FLOAT_EQ(mouthChannelScore(v, "jawopen"), 0.0f);
}

TEST(MouthFromFace, ScoreboardPicksTheDrawing) {
    // Starts out stale to show that a lookup without a result also clears the label.
    QString label = QStringLiteral("stale");
    EXPECT_EQ(mouthFrameFromFace(MouthSetup(), MouthValues(), 3, &label), -1);
    EXPECT_TRUE(label.isEmpty());

    MouthSetup openClosed = phonemeSetup(1, {{"closed", 0}, {"open", 1}});
    EXPECT_EQ(mouthFrameFromFace(openClosed, MouthValues(), 2, &label), 0);
    EXPECT_EQ(label, "Closed");
    MouthValues jaw;
    jaw.jawOpen = 0.5f;
    EXPECT_EQ(mouthFrameFromFace(openClosed, jaw, 2, &label), 1);
    EXPECT_EQ(label, "Open");
    EXPECT_EQ(mouthFrameFromFace(openClosed, jaw, 0, &label), -1);

    MouthSetup classic = phonemeSetup(0, {{"ai", 0}, {"mbp", 1}});
    MouthValues closed;
    closed.jawOpen = 0.1f;
    closed.mouthClosed = 0.5f;
    EXPECT_EQ(mouthFrameFromFace(classic, closed, 2, &label), 1);
    EXPECT_EQ(label, "M B P");

    // Equal top scores: the lower drawing wins.
    MouthSetup tie = phonemeSetup(0, {{"o", 1}, {"u", 0}});
    MouthValues round;
    round.mouthFunnel = 0.4f;
    round.mouthPucker = 0.4f;
    EXPECT_EQ(mouthFrameFromFace(tie, round, 2, &label), 0);

    MouthSetup roles;
    roles.present = true;
    // Drawing 0 has no role and drawing 1 is open. A stretched mouth therefore picks 1, and with
    // just one drawing in range nothing is left to pick.
    roles.roles = {0, 3};
    MouthValues wide;
    wide.mouthStretch = 0.3f;
    EXPECT_EQ(mouthFrameFromFace(roles, wide, 2, &label), 1);
    EXPECT_EQ(label, "Open");
    EXPECT_EQ(mouthFrameFromFace(roles, wide, 1, &label), -1);

    MouthSetup morph = roles;
    // Morph stops have no drawings to choose from, so this kind gives -1 even though the roles are
    // still filled in.
    morph.kind = MouthSetup::MorphChannelStops;
    EXPECT_EQ(mouthFrameFromFace(morph, wide, 2, &label), -1);
}

TEST(MouthFromFace, MorphValue) {
    MouthSetup setup;
    // The boost decides only which stop wins. The value is the smile stop's position 1.0 times its
    // plain grade 0.55, not the boosted one.
    setup.morphStops = {{2.0, "jawOpen"}, {1.0, "mouthSmile"}};
    MouthValues v;
    v.jawOpen = 0.35f;
    v.mouthSmile = 0.3f;
    QString label;
    // Smile grades 0.55 and is boosted past jaw's 0.643.
    EXPECT_DOUBLE_EQ(morphValueFromFace(setup, v, 0.0, false, &label), double(0.55f));
    EXPECT_EQ(label, "Smile");

    MouthSetup jawOnly;
    jawOnly.morphStops = {{1.0, "jawOpen"}};
    MouthValues small;
    // A jaw at 0.2 is too little to leave rest. With the flag set, the result lies 0.001 above the
    // rest value: 0.001 here, and 0.251 for a rest of 0.25 below.
    small.jawOpen = 0.2f;
    EXPECT_DOUBLE_EQ(morphValueFromFace(jawOnly, small, 0.0, false, &label), 0.0);
    EXPECT_EQ(label, "Closed");
    EXPECT_DOUBLE_EQ(morphValueFromFace(jawOnly, small, 0.0, true, &label), 0.001);

    // The added rest candidate reaches the rest value for a closed face.
    MouthValues shut;
    shut.mouthClosed = 0.9f;
    EXPECT_DOUBLE_EQ(morphValueFromFace(jawOnly, shut, 0.25, true, &label), 0.251);
    EXPECT_EQ(label, "Closed");
}

} // namespace
