/*
 * Pins the built-in palette list with its order, the distinctness of sprite ids and combo actions,
 * and two further constants.
 */
#include "model/GlobalConstants.h"

#include <gtest/gtest.h>

#include <set>

TEST(GlobalConstantsTest, BuiltInPalettesInLoadOrder) {
    const QStringList expected = {"essentials",   "neutrals",     "earth",
                                  "foliage",      "sky_water",    "skin_tones",
                                  "warm_accents", "cool_accents", "retro_print"};
    // Stops the test on a length mismatch, before the loop could index past a shorter list.
    ASSERT_EQ(builtInPaletteResources.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(builtInPaletteResources[i], ":/palettes/" + expected[i] + ".json");
}

TEST(GlobalConstantsTest, ActionDataNeverLooksLikeASpriteId) {
    using namespace BuiltinSpriteId;
    const QStringList sprites = {CartoonPuff, Circle,     Diamond,   Glow,    GlowLine,
                                 Line,        RainStreak, SmokePuff, SnowDot, Snowflake,
                                 SoftCircle,  Spark,      Square,    Star};
    // A set drops repeats, so 14 remaining entries prove that the 14 ids all differ.
    EXPECT_EQ(std::set<QString>(sprites.begin(), sprites.end()).size(), 14u);
    for (const QString& id : sprites)
        EXPECT_TRUE(id.startsWith("builtin:")) << id.toStdString();
    // An action string equal to a sprite id could not be told from that sprite by its value.
    for (const QString& action :
         {SpriteComboAction::Import, SpriteComboAction::Delete, SpriteComboAction::Promote,
          PresetComboAction::Save, PresetComboAction::Import, PresetComboAction::Export,
          PresetComboAction::Delete})
        EXPECT_FALSE(sprites.contains(action));
    // 8 bytes of chunk header, a four-byte id and a four-byte size, plus the 16-byte body of a PCM
    // format chunk.
    EXPECT_EQ(wavFormatChunkLength, 8 + 16);
    EXPECT_EQ(handleFillColor, QColor(0, 0, 255));
}
