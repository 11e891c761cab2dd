#include "FuzzCorpus.h"

#include "particles/ParticleSprites.h"

#include <gtest/gtest.h>

// The sprite file harness's inputs: files the writer made, and whatever the
// fuzzer found. Each is refused, or taken in as a usable sheet that reads
// back the same once written again.
TEST(ParticleSpriteFile, FuzzCorpusDecodesToAUsableSheetOrIsRefused) {
    const auto corpus = fuzzCorpus("particle_sprite");
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        ParticleSprite sprite;
        const bool decoded = decodeParticleSpriteFile(bytes, sprite);
        if (name.startsWith(QLatin1String("seed-"))) {
            EXPECT_TRUE(decoded) << name.toStdString();
        }
        if (!decoded)
            continue;
        EXPECT_FALSE(sprite.image.isNull()) << name.toStdString();
        EXPECT_GE(sprite.frameCount, 1) << name.toStdString();
        EXPECT_LE(qint64(sprite.frameCount), qint64(sprite.columns) * sprite.rows)
            << name.toStdString();
        ParticleSprite again;
        ASSERT_TRUE(decodeParticleSpriteFile(encodeParticleSpriteFile(sprite), again))
            << name.toStdString();
        EXPECT_EQ(again.name, sprite.name);
        EXPECT_EQ(again.frameCount, sprite.frameCount);
        EXPECT_EQ(again.image, sprite.image);
    }
}
