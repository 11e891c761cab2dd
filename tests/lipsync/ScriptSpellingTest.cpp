#include "lipsync/recognizer/ScriptSpelling.h"

#include <gtest/gtest.h>

namespace {

const QByteArray dictionary = "bob's B AA B Z\n"
                              "cat K AE T\n"
                              "pony P OW N IY\n"
                              "rose R OW Z\n"
                              "the DH AH\n"
                              "the(2) DH IY\n";

} // namespace

// A word with an "'s" the dictionary lacks is said as its word and the
// ending that word's last sound takes; one the dictionary holds keeps its
// own phones, and one whose word it lacks is said from its letters.
TEST(ScriptSpelling, SaysAPossessiveAsItsWordAndItsEnding) {
    struct Case {
        const char* word;
        QList<QStringList> said;
        bool fromLetters;
    };
    const Case cases[] = {
        {"pony's", {{"P", "OW", "N", "IY", "Z"}}, false},
        {"cat's", {{"K", "AE", "T", "S"}}, false},
        {"rose's", {{"R", "OW", "Z", "IH", "Z"}}, false},
        {"the's", {{"DH", "AH", "Z"}, {"DH", "IY", "Z"}}, false},
        {"bob's", {{"B", "AA", "B", "Z"}}, false},
        {"zog's", {{"Z", "AA", "G", "S"}}, true},
    };
    for (const Case& c : cases) {
        const ScriptSpelling spelling = spellScript({QString::fromLatin1(c.word)}, dictionary);
        ASSERT_EQ(spelling.words.size(), 1) << c.word;
        EXPECT_EQ(spelling.words[0].pronunciations, c.said) << c.word;
        EXPECT_EQ(spelling.words[0].fromLetters, c.fromLetters) << c.word;
    }
}
