#include "lipsync/recognizer/ClosedLipFrames.h"

#include "tests/lipsync/SpokenSentences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The share of pairs of a closed frame and an open one that the odds put
// in their order.
double orderedShare(std::vector<double> closed, std::vector<double> open) {
    double ordered = 0.0;
    for (double c : closed)
        for (double o : open)
            ordered += c > o ? 1.0 : c == o ? 0.5 : 0.0;
    return ordered / std::max(double(closed.size() * open.size()), 1.0);
}

} // namespace

// Sentences the judge never learnt from, in a voice it did (festival's kal speaks
// at 16 kHz, as the recognizer hears): the frames of an m, a b or a p sound
// closed, those of the tongue's stops and hums (t, d, k, g, n) do not.
TEST(ClosedLipFrames, HearsTheLipsClosedOnMBAndPAndOpenOnTheTonguesStops) {
    const char* const sentences[] = {
        "Mabel wove a purple blanket for the baby moose.",
        "Please pass the warm bread and the bowl of soup.",
        "Bill will polish the old bronze bell before noon.",
    };
    std::vector<double> closed, open, tongue;
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* sentence : sentences) {
        const QString wav = dir.filePath(QStringLiteral("s.wav"));
        SpokenSentence spoken;
        ASSERT_TRUE(
            speakSentence(sentence, {Synthesizer::Festival, "kal_diphone", 100}, wav, spoken));
        const std::vector<std::int16_t> samples = spokenSamples(wav);
        ASSERT_FALSE(samples.empty());
        const std::vector<double> odds =
            ClosedLipFrames::lipOdds(samples.data(), int(samples.size()));
        ASSERT_EQ(int(odds.size()), std::max(int(samples.size()) / 160, 1));
        for (const SpokenPhoneme& phone : spoken.phonemes) {
            // The frames whose window lies inside the phone.
            for (int f = int(std::ceil(phone.start * 100.0));
                 f + 3 <= int(phone.end * 100.0) && f < int(odds.size()); ++f) {
                const QString p = phone.phone;
                if (p == "M" || p == "B" || p == "P")
                    closed.push_back(odds[size_t(f)]);
                else
                    open.push_back(odds[size_t(f)]);
                if (p == "T" || p == "D" || p == "K" || p == "G" || p == "N")
                    tongue.push_back(odds[size_t(f)]);
            }
        }
    }
    ASSERT_GT(closed.size(), 30u);
    ASSERT_GT(tongue.size(), 20u);
    std::printf("closed over open %.3f, over the tongue's %.3f\n", orderedShare(closed, open),
                orderedShare(closed, tongue));
    EXPECT_GE(orderedShare(closed, open), 0.98);
    // The tongue's closures are the hard ones: quiet, and hummed as an m is.
    EXPECT_GE(orderedShare(closed, tongue), 0.84);
}

// However short or silent the sound, each frame has finite odds.
TEST(ClosedLipFrames, GivesFiniteOddsForSilenceAndSoundsShorterThanAFrame) {
    for (const int count : {0, 1, 159, 409, 16000}) {
        const std::vector<std::int16_t> silence(size_t(count), 0);
        const std::vector<double> odds = ClosedLipFrames::lipOdds(silence.data(), count);
        EXPECT_EQ(int(odds.size()), std::max(count / 160, 1)) << count;
        for (double o : odds)
            EXPECT_TRUE(std::isfinite(o)) << count;
    }
}
