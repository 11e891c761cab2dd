#pragma once

#include "lipsync/PhoneCues.h"
#include "lipsync/recognizer/ScriptSpelling.h"
#include "lipsync/recognizer/SpeechSpectrum.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <future>
#include <vector>

// 16 kHz mono speech.
struct SpeechSamples {
    const std::int16_t* data = nullptr;
    int count = 0;
};

// Told the share of the sound heard so far, 0..1.
using HeardShare = std::function<void(double)>;

// The JSGF grammar of exactly the script's phones, one word after another
// (each of its pronunciations allowed), with an optional pause around every
// word; a phone is a word of the grammar named in lower case, "pau" the pause.
QString scriptPhoneGrammar(const ScriptSpelling& spelling);

// PocketSphinx over the US English acoustic model in modelDir.
class PhoneSearch {
public:
    // Whether the judge of the closures shown has the last word on them
    // without a script; its fitter hears them before it.
    enum class ShownClosureJudge { Used, Left };
    explicit PhoneSearch(const QString& modelDir,
                         ShownClosureJudge shownClosureJudge = ShownClosureJudge::Used);

    // Places the script's phones on the sound; false when the search cannot
    // reach the script's end (the speech differs from it too much).
    bool align(const ScriptSpelling& spelling, SpeechSamples speech, const HeardShare& heardShare,
               std::vector<HeardPhone>& heard) const;
    // Hears phones without a script, any phone after any other and each on
    // its own, so that a voice in any language is heard alike. False when
    // the model cannot be loaded.
    bool recognize(SpeechSamples speech, const HeardShare& heardShare,
                   std::vector<HeardPhone>& heard) const;

private:
    struct JudgedSound;
    // How a grammar is followed: the decoder's word insertion (each phone
    // is a word of the grammar) and its beams.
    struct GrammarHearing {
        const char* wordInsertion;
        const char* beam;
    };
    static const GrammarHearing scriptHearing;
    static const GrammarHearing closureHearing;
    // Any phone after any other, at that phone insertion probability, with
    // or without the front end's spectral noise subtraction and its dither.
    bool hearPhones(SpeechSamples speech, const char* insertionProbability, bool removeNoise,
                    bool dither, std::vector<HeardPhone>& heard) const;
    // The closures heard in sound without steady noise: each search's own,
    // judged by their sound, and the ones the judge weighing them all
    // together is sure of.
    bool closeLipsInClearSpeech(SpeechSamples flooredSpeech, SpeechSamples heardSpeech,
                                std::future<JudgedSound>& judging,
                                std::vector<HeardPhone>& heard) const;

    // The path through the grammar over those phones (its words) that the
    // sound takes, with the model's phone contexts, with or without the
    // front end's dither; false when it reaches no end.
    bool followGrammar(const QString& grammar, const QSet<QString>& phones, SpeechSamples speech,
                       const GrammarHearing& hearing, bool dither, const HeardShare& heardShare,
                       std::vector<HeardPhone>& heard) const;

    // What the frames' judges, and the judge of shown closures, make of the
    // phones heard without a script.
    void followJudges(const JudgedSound& judged, Noise noise, std::vector<HeardPhone>& heard) const;

    QString m_modelDir;
    ShownClosureJudge m_shownClosureJudge;
};
