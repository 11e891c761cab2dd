#include "lipsync/recognizer/MouthFrames.h"

#include "lipsync/PhoneCues.h"
#include "tests/lipsync/SpokenSentences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Over each spoken phone whose mouth is one of the judge's, the mouth with
// the highest mean log probability over the frames whose window lies
// inside it: the share of those phones it names right.
template <size_t Mouths>
double rightShare(const std::vector<std::array<double, Mouths>>& logs,
                  const std::array<const char*, Mouths>& mouths, const SpokenSentence& spoken,
                  int& phones) {
    int right = 0;
    phones = 0;
    for (const SpokenPhoneme& phone : spoken.phonemes) {
        const QString mouth = shapeForPhone(phone.phone);
        const auto own = std::find_if(mouths.begin(), mouths.end(),
                                      [&](const char* m) { return mouth == QLatin1String(m); });
        const int from = int(std::ceil(phone.start * 100.0));
        const int to = std::min(int(phone.end * 100.0) - 3, int(logs.size()) - 1);
        if (own == mouths.end() || from > to)
            continue;
        std::array<double, Mouths> mean{};
        for (int f = from; f <= to; ++f)
            for (size_t m = 0; m < Mouths; ++m)
                mean[m] += logs[size_t(f)][m];
        ++phones;
        right += std::max_element(mean.begin(), mean.end()) - mean.begin() == own - mouths.begin();
    }
    return double(right) / std::max(phones, 1);
}

} // namespace

// Sentences the judges never learnt from, in voices they did (festival's
// speak at 16 kHz, as the recognizer hears): over most spoken vowels the
// vowels' judge names the vowel's mouth, and over most phones with a mouth
// other than closed lips the judge of every mouth names theirs, far above
// what the likeliest mouth alone would give.
TEST(MouthFrames, NameTheMouthSpokenOverMostPhones) {
    const char* const sentences[] = {
        "Our new puppy wants to chew the blue wool mittens.",
        "The brown owl flew over the quiet moonlit meadow.",
        "Few wolves roam where the frozen river bends.",
    };
    int vowels = 0, others = 0;
    double vowelsRight = 0.0, othersRight = 0.0;
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* voice : {"kal_diphone", "ked_diphone"})
        for (const char* sentence : sentences) {
            const QString wav = dir.filePath(QStringLiteral("s.wav"));
            SpokenSentence spoken;
            ASSERT_TRUE(speakSentence(sentence, {Synthesizer::Festival, voice, 100}, wav, spoken));
            const std::vector<std::int16_t> samples = spokenSamples(wav);
            ASSERT_FALSE(samples.empty());
            const std::vector<ClosedLipFrames::Bands> bands =
                ClosedLipFrames::bandsOf(samples.data(), int(samples.size()));
            int phones = 0;
            const double v = rightShare(MouthFrames::mouthLogs(bands, MouthFrames::vowelWeights),
                                        MouthFrames::vowels, spoken, phones);
            vowelsRight += v * phones;
            vowels += phones;
            const double o = rightShare(MouthFrames::mouthLogs(bands, MouthFrames::mouthWeights),
                                        MouthFrames::mouths, spoken, phones);
            othersRight += o * phones;
            others += phones;
        }
    ASSERT_GT(vowels, 30);
    std::printf("vowels %.3f of %d right, every mouth %.3f of %d\n", vowelsRight / vowels, vowels,
                othersRight / others, others);
    EXPECT_GE(vowelsRight / vowels, 0.75);
    EXPECT_GE(othersRight / others, 0.68);
}

// However short or silent the sound, each frame's log probabilities are
// finite and add up to a probability of one.
TEST(MouthFrames, GiveEveryFrameAWholeProbabilityForSilenceAndShortSounds) {
    for (const int count : {0, 1, 159, 409, 16000}) {
        const std::vector<std::int16_t> silence(size_t(count), 0);
        const std::vector<ClosedLipFrames::Bands> bands =
            ClosedLipFrames::bandsOf(silence.data(), count);
        const auto logs = MouthFrames::mouthLogs(bands, MouthFrames::mouthWeights);
        EXPECT_EQ(int(logs.size()), std::max(count / 160, 1)) << count;
        for (const auto& frame : logs) {
            double total = 0.0;
            for (const double l : frame) {
                EXPECT_TRUE(std::isfinite(l)) << count;
                total += std::exp(l);
            }
            EXPECT_NEAR(total, 1.0, 1e-9) << count;
        }
    }
}
