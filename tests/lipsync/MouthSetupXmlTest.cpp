/*
 * Checks that mouth setups survive being written to XML and read back, and that the reader copes
 * with damaged or older elements. Most cases parse a literal element into a fresh setup, so a
 * value that can't be read shows up as its default. Cue letters are converted to phoneme keys only
 * when tovarin is "0" and there is no shape attribute.
 */
#include "lipsync/MouthSetupXml.h"
#include "model/MouthSetupLookup.h"
#include "project/XmlTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The setup starts out empty, so what the tests see comes from the XML or from the defaults.
MouthSetup readSetup(const QString& xml) {
    XmlAt at(xml);
    MouthSetup setup;
    readMouthSetup(at.reader, setup);
    return setup;
}

TEST(MouthSetupXmlReading, KeepsEightDigitsAndDropsWhatIsNotSaved) {
    MouthSetup setup;
    setup.present = true;
    setup.shapeSet = 2;
    // Zero roles aren't saved. Drawing 0 gets its zero back as padding before drawing 1, while the
    // two trailing zeros are lost.
    setup.roles = {0, 4, 0, 0};
    // A negative drawing means none is set, so "e" is gone after the round trip.
    setup.phonemes = {{"e", -1}, {"o", 3}};
    setup.morphStops = {{0.123456789, "ai"}};
    const MouthSetup read = readSetup(writtenXml([&](XmlWriter& w) { writeMouthSetup(w, setup); }));
    EXPECT_EQ(read.shapeSet, 0);
    EXPECT_EQ(read.roles, (std::vector<int>{0, 4}));
    EXPECT_EQ(read.phonemes, (std::map<QString, int>{{"o", 3}}));
    ASSERT_EQ(read.morphStops.size(), 1u);
    EXPECT_DOUBLE_EQ(read.morphStops[0].pos, 0.12345679);

    MouthSetup bare;
    bare.present = true;
    EXPECT_EQ(writtenXml([&](XmlWriter& w) { writeMouthSetup(w, bare); }),
              "<MouthSetup kind=\"0\" shape=\"0\" tovarin=\"1\"/>");
}

TEST(MouthSetupXmlReading, IsLenientWithWhatOtherFilesHold) {
    // An unreadable number reads as 0, and the later of two equal keys wins, so "A" ends at 0 and
    // not 1. The empty key is dropped. The unknown element is skipped with its children, so the
    // role for drawing 4 never arrives, but reading goes on to the one for drawing 3.
    const MouthSetup odd = readSetup(
        "<MouthSetup kind=\"x\" shape=\"1\" tovarin=\"0\"><Phoneme key=\"A\" frame=\"1\"/>"
        "<Phoneme key=\"A\" frame=\"bad\"/><Phoneme key=\"\" frame=\"2\"/>"
        "<MorphStop pos=\"nan?\" key=\"E\"/><Unknown><Role frame=\"4\" role=\"2\"/></Unknown>"
        "<Role frame=\"3\" role=\"2\"/></MouthSetup>");
    EXPECT_TRUE(odd.present);
    EXPECT_EQ(odd.kind, 0);
    EXPECT_EQ(odd.shapeSet, 1);
    // "shape" is present, so the keys stay as stored.
    EXPECT_EQ(odd.phonemes, (std::map<QString, int>{{"A", 0}}));
    ASSERT_EQ(odd.morphStops.size(), 1u);
    EXPECT_EQ(odd.morphStops[0], (MouthMorphStop{0.0, "E"}));
    EXPECT_EQ(odd.roles, (std::vector<int>{0, 0, 0, 2}));

    // Too large for an int, so it reads as 0 like other bad numbers.
    EXPECT_EQ(readSetup("<MouthSetup kind=\"99999999999\"/>").kind, 0);
    EXPECT_EQ(readSetup("<MouthSetup tovarin=\"1\"><Phoneme key=\"A\" frame=\"1\"/></MouthSetup>")
                  .phonemes,
              (std::map<QString, int>{{"A", 1}}));

    // A document broken inside the element keeps what came before.
    const MouthSetup broken =
        readSetup("<MouthSetup kind=\"1\"><Phoneme key=\"ai\" frame=\"2\"/><Phoneme key=");
    EXPECT_EQ(broken.kind, 1);
    EXPECT_EQ(broken.phonemes, (std::map<QString, int>{{"ai", 2}}));
}

TEST(MouthSetupXmlReading, ConvertsOlderCueLetters) {
    // Even an empty shape attribute counts as present and stops the conversion.
    const MouthSetup both =
        readSetup("<MouthSetup tovarin=\"0\" shape=\"\"><Phoneme key=\"A\" frame=\"0\"/>"
                  "</MouthSetup>");
    EXPECT_EQ(both.phonemes, (std::map<QString, int>{{"A", 0}})) << "a shape attribute is kept";

    // C and D both lead to "ai". Among the phonemes D gets it and C moves to "e"; among the stops
    // C, which comes first, keeps "ai" and D becomes "e". "Smile " and "smile" are one key once
    // trimmed and lowered, and there the first drawing, 4, stays.
    const MouthSetup letters = readSetup(
        "<MouthSetup tovarin=\"0\"><Phoneme key=\"A\" frame=\"0\"/><Phoneme key=\"C\" frame=\"1\"/>"
        "<Phoneme key=\"D\" frame=\"2\"/><Phoneme key=\"X\" frame=\"3\"/>"
        "<Phoneme key=\"Smile \" frame=\"4\"/><Phoneme key=\"smile\" frame=\"5\"/>"
        "<MorphStop pos=\"0.1\" key=\"A\"/><MorphStop pos=\"0.2\" key=\"C\"/>"
        "<MorphStop pos=\"0.3\" key=\"D\"/></MouthSetup>");
    EXPECT_EQ(letters.phonemes,
              (std::map<QString, int>{{"ai", 2}, {"e", 1}, {"mbp", 0}, {"rest", 3}, {"smile", 4}}));
    ASSERT_EQ(letters.morphStops.size(), 3u);
    EXPECT_EQ(letters.morphStops[0].key, "mbp");
    EXPECT_EQ(letters.morphStops[1].key, "ai");
    EXPECT_EQ(letters.morphStops[2].key, "e");
    EXPECT_EQ(letters.shapeSet, 0);

    // With no D to compete for it, C keeps "ai".
    const MouthSetup onlyC =
        readSetup("<MouthSetup tovarin=\"0\"><Phoneme key=\"C\" frame=\"1\"/></MouthSetup>");
    EXPECT_EQ(onlyC.phonemes, (std::map<QString, int>{{"ai", 1}}));

    // Preset to true so that the false for C must come from the call: "ai" is just an approximate
    // match for that letter, whereas G is exactly "fv".
    bool exact = true;
    EXPECT_EQ(cueLetterToPhonemeKey(" c", &exact), "ai");
    EXPECT_FALSE(exact);
    exact = true;
    EXPECT_EQ(cueLetterToPhonemeKey("G", &exact), "fv");
    EXPECT_TRUE(exact);
    // A letter with no matching shape gives an empty key.
    EXPECT_EQ(cueLetterToPhonemeKey("y", &exact), QString());
}

} // namespace
