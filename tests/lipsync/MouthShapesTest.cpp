/*
 * Matches drawing names against the classic and the open/closed sets of mouth shape keys, then
 * compares the aliases, the key order and the name clean-up with literal values. The table's names
 * are already in the lower-case, punctuation-free form that normalizedDrawingName returns.
 */
#include "lipsync/MouthShapes.h"

#include "model/MouthSetupLookup.h"

#include <gtest/gtest.h>

namespace {

TEST(MouthShapes, DrawingNamesMatchShapeKeys) {
    const QStringList classic = shapeKeys(ClassicMouthShapes);
    const QStringList openClosed = shapeKeys(OpenClosedMouthShapes);
    // A one-letter key counts alone or after certain words: "moutho" gives o and "shapee" gives e,
    // but "photo" and "xe" give nothing. Against the open/closed set "o" finds no key, although
    // "ah" gives open.
    const std::vector<std::tuple<const char*, const QStringList*, const char*>> cases = {
        {"mouthai", &classic, "ai"},
        {"ai", &classic, "ai"},
        {"moutho", &classic, "o"},
        {"photo", &classic, ""},
        {"ahh", &classic, "o"},
        {"silence3", &classic, "rest"},
        {"restmbp", &classic, "mbp"},
        {"shapee", &classic, "e"},
        {"e", &classic, "e"},
        {"xe", &classic, ""},
        {"mbpmouth", &openClosed, "closed"},
        {"rest", &openClosed, "closed"},
        {"ah", &openClosed, "open"},
        {"o", &openClosed, ""},
        {"", &classic, ""},
    };
    for (const auto& [name, candidates, key] : cases)
        EXPECT_EQ(matchShapeKey(QString::fromLatin1(name), *candidates), QString::fromLatin1(key))
            << name;
    EXPECT_EQ(matchShapeKey("mouthai", {}), QString());
    EXPECT_EQ(matchShapeKey("smile2", {"smile"}), "smile");
}

TEST(MouthShapes, AliasesAndNames) {
    EXPECT_EQ(shapeAliases("o"), (QStringList{"aa", "ah", "oh", "o"}));
    EXPECT_EQ(shapeAliases("smile"), QStringList{"smile"});
    EXPECT_EQ(shapeKeys(OpenClosedMouthShapes), (QStringList{"closed", "open"}));
    EXPECT_EQ(normalizedDrawingName("/art/Mouth_AI.png"), "mouthai");
    EXPECT_EQ(normalizedDrawingName("MBP-2.png"), "mbp2");
}

} // namespace
