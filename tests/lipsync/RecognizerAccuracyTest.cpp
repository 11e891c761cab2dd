#include "HeardSentences.h"
#include "SpokenSentences.h"
#include "TestPaths.h"
#include "lipsync/MouthCues.h"
#include "lipsync/RecognizerRun.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

QString ownRecognizer() {
    return QFileInfo(QStringLiteral(VEXLORA_PROGRAM)).absolutePath() + '/' + ownRecognizerName();
}

// The sentences the recognizer's settings were chosen on; its accuracy is
// scored on others.
const char* const sentences[] = {
    "My mother baked a plum pie for Bobby and me.",
    "We will walk with Willow by the wide blue lake.",
    "Five brave wolves moved slowly over the valley floor.",
    "Please bring the big map back before the boat leaves.",
    "Lily feels happy when the warm wind blows from the hills.",
    "Few people have ever seen a flamingo fly above the falls.",
    "Bubbles popped while the puppy played beneath the maple.",
    "Melvin lived alone in a small white villa by the mill.",
    "When Paul fell, a famous vet helped him walk home.",
    "Bob's lovely violin made a mellow, warm, wavering sound.",
    "Maybe we will move the piano before the evening meal.",
    "Hello world, this is a test of the mouth.",
    "Sue knew the blue shoe would soon move through the room.",
    "Who took the good book to school on Tuesday?",
    "The cool moon shone on the smooth stones of the pool.",
    "Ruth could choose two new tunes for the flute.",
};

// Sentences no setting was chosen on: lips closing (m, b, p), teeth on the
// lip (f, v), rounded (o, u, w) and the tongue (l), the shapes a viewer
// checks first.
const char* const scoredSentences[] = {
    "Mabel wove a purple blanket for the baby moose.",
    "Our new puppy wants to chew the blue wool mittens.",
    "Vivian found seven smooth pebbles in the muddy pool.",
    "The brown owl flew over the quiet moonlit meadow.",
    "Please pass the warm bread and the bowl of soup.",
    "Bill will polish the old bronze bell before noon.",
    "Few wolves roam where the frozen river bends.",
    "My uncle wore a woolly vest to the movie premiere.",
};

// Sentences without an m, a b or a p: nothing closes the lips.
const char* const unclosedSentences[] = {
    "Sid is at the tea house.",
    "The cat sat on a hot log.",
    "Jane's dog ran to the yard at night.",
    "Lucky it is late, said the old sailor.",
    "Nine tall trees stood near the lake.",
};

struct Speaker {
    Voice voice;
    // The agreement within a frame measured when these figures were set
    // (espeak-ng 1.51, festival 2.5, Debian's US English model; each
    // sentence spoken afresh, so in any order of tests), with the script and
    // without: a change that hears worse fails.
    double withScript;
    double withoutScript;
};

// What the speakers of a group reach together.
struct Targets {
    double agreement; // within a frame
    double closures;  // the share of m, b and p shown
    double changes;   // at most this many cue changes for each change of the speech's mouth
    double stray;     // at most this share of frames closed where no m, b or p is spoken beside
};

struct SpeakerGroup {
    const char* name;
    std::vector<Speaker> speakers;
    double noiseDb; // pink noise mixed in at this signal-to-noise ratio; 0 for none
    Targets withScript;
    Targets withoutScript;
};

constexpr Synthesizer festival = Synthesizer::Festival;
constexpr Synthesizer espeakNg = Synthesizer::EspeakNg;

const SpeakerGroup groups[] = {
    // festival's two diphone voices and its HTS voice at their own speed
    // and half as fast again.
    {"Festival",
     {{{festival, "kal_diphone", 100}, 0.986, 0.860},
      {{festival, "kal_diphone", 145}, 0.965, 0.847},
      {{festival, "ked_diphone", 100}, 0.977, 0.847},
      {{festival, "ked_diphone", 145}, 0.949, 0.843},
      {{festival, "cmu_us_slt_arctic_hts", 100}, 0.974, 0.841},
      {{festival, "cmu_us_slt_arctic_hts", 145}, 0.946, 0.817}},
     0.0,
     {0.967, 1.0, 1.2, 0.002},
     {0.842, 0.95, 1.2, 0.027}},
    // The voices the settings were chosen with, on the scored sentences.
    {"EspeakNgTuningVoices",
     {{{espeakNg, "en-us", 150}, 0.931, 0.875},
      {{espeakNg, "en-us", 210}, 0.926, 0.860},
      {{espeakNg, "en-us+f3", 150}, 0.935, 0.799},
      {{espeakNg, "en-us+f3", 210}, 0.938, 0.763}},
     0.0,
     {0.931, 1.0, 1.2, 0.011},
     {0.825, 0.945, 1.2, 0.026}},
    // British voices, whose vowels (and Scottish "wh") US English lacks.
    {"EspeakNgOtherVoices",
     {{{espeakNg, "en-gb-x-rp", 150}, 0.924, 0.780},
      {{espeakNg, "en-gb-x-rp", 210}, 0.915, 0.780},
      {{espeakNg, "en-gb-scotland", 150}, 0.936, 0.779},
      {{espeakNg, "en-gb-scotland", 210}, 0.924, 0.767}},
     0.0,
     {0.924, 1.0, 1.2, 0.009},
     {0.776, 0.97, 1.2, 0.018}},
    {"PinkNoise",
     {{{festival, "kal_diphone", 100}, 0.984, 0.837},
      {{espeakNg, "en-gb-x-rp", 175}, 0.939, 0.753}},
     20.0,
     {0.963, 1.0, 1.2, 0.005},
     {0.800, 0.97, 1.2, 0.06}},
};

// The phones the recognizer's log says end before they start: such a phone
// hands its frames to both of its neighbours.
QStringList phonesEndingBeforeTheyStart(const QStringList& notes) {
    static const QRegularExpression phoneNote(
        QStringLiteral("^Info: Phone (\\S+) ([0-9.]+)-([0-9.]+) s$"));
    QStringList backwards;
    for (const QString& note : notes) {
        const QRegularExpressionMatch match = phoneNote.match(note);
        if (match.hasMatch() && match.captured(2).toDouble() >= match.captured(3).toDouble())
            backwards.append(note);
    }
    return backwards;
}

// The sentences spoken by one voice, heard with or without their script.
CueAgreement hearSentences(std::span<const char* const> sentences, const Voice& voice,
                           double noiseDb, bool withScript) {
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    CueAgreement total;
    for (const char* sentence : sentences) {
        HeardSentence heard;
        QString error;
        if (!hearSentence(ownRecognizer(), sentence, voice, noiseDb, withScript, dir.path(), 24,
                          heard, error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        for (const SpokenPhoneme& phoneme : heard.spoken.phonemes)
            EXPECT_FALSE(phoneme.phone.isEmpty())
                << voice.name << " phone without a mouth: " << phoneme.name.toStdString();
        EXPECT_EQ(phonesEndingBeforeTheyStart(heard.notes).join('\n').toStdString(), "")
            << voice.name << " at " << voice.rate << ": " << sentence;
        if (withScript) {
            EXPECT_TRUE(scriptAligned(sentence, heard.notes))
                << sentence << "\n"
                << heard.notes.join('\n').toStdString();
        }
        total += heard.agreement;
    }
    return total;
}

void printAgreement(const char* who, int rate, bool withScript, const CueAgreement& heard) {
    std::printf("%s at %d, %s script: within a frame %.3f, exact %.3f, closures %d of %d, "
                "stray closed frames %.3f, changes %.2f of the speech's\n",
                who, rate, withScript ? "with" : "without", heard.withinShare(), heard.exactShare(),
                heard.closuresShown, heard.closures, heard.strayClosureShare(),
                heard.changeRatio());
    std::printf("  mouths agreeing within a frame:");
    for (auto it = heard.spokenFrames.begin(); it != heard.spokenFrames.end(); ++it)
        std::printf(" %s %.2f of %d", qPrintable(it.key()),
                    double(heard.agreedFrames.value(it.key())) / it.value(), it.value());
    std::printf("\n");
}

class RecognizerAccuracy : public testing::TestWithParam<std::pair<const SpeakerGroup*, bool>> {};

// Every speaker holds its figure; over them all the group's targets hold.
TEST_P(RecognizerAccuracy, ShowsTheSpokenMouthsWithoutFlicker) {
    const auto [group, withScript] = GetParam();
    CueAgreement all;
    for (const Speaker& speaker : group->speakers) {
        const CueAgreement heard =
            hearSentences(scoredSentences, speaker.voice, group->noiseDb, withScript);
        printAgreement(speaker.voice.name, speaker.voice.rate, withScript, heard);
        EXPECT_GE(heard.withinShare(),
                  (withScript ? speaker.withScript : speaker.withoutScript) - 0.005)
            << speaker.voice.name << " at " << speaker.voice.rate;
        all += heard;
    }
    printAgreement(group->name, 0, withScript, all);
    const Targets& targets = withScript ? group->withScript : group->withoutScript;
    EXPECT_GE(all.withinShare(), targets.agreement);
    EXPECT_GE(all.closuresShown, targets.closures * all.closures);
    EXPECT_LE(all.changeRatio(), targets.changes);
    EXPECT_LE(all.strayClosureShare(), targets.stray);
}

INSTANTIATE_TEST_SUITE_P(
    Speakers, RecognizerAccuracy,
    testing::Values(std::pair{&groups[0], true}, std::pair{&groups[0], false},
                    std::pair{&groups[1], true}, std::pair{&groups[1], false},
                    std::pair{&groups[2], true}, std::pair{&groups[2], false},
                    std::pair{&groups[3], true}, std::pair{&groups[3], false}),
    [](const testing::TestParamInfo<std::pair<const SpeakerGroup*, bool>>& info) {
        return std::string(info.param.first->name) +
               (info.param.second ? "WithScript" : "WithoutScript");
    });

// Heard without a script, the lips close where something closes them:
// closing them at every stop and pause would show each m, b and p and
// mislead the viewer everywhere else. The share of frames closed where no
// closure is spoken at or beside them, as measured when it was set.
TEST(OwnRecognizer, ClosesTheLipsOnlyWhereSomethingClosesThem) {
    const std::pair<Voice, double> cases[] = {
        {{festival, "kal_diphone", 100}, 0.075},
        {{festival, "cmu_us_slt_arctic_hts", 100}, 0.040},
        {{espeakNg, "en-us", 175}, 0.005},
        {{espeakNg, "en-gb-x-rp", 175}, 0.005},
    };
    for (const auto& [voice, strayShare] : cases) {
        const CueAgreement heard = hearSentences(unclosedSentences, voice, 0.0, false);
        printAgreement(voice.name, voice.rate, false, heard);
        EXPECT_EQ(heard.closures, 0) << voice.name;
        EXPECT_LE(heard.strayClosureShare(), strayShare + 0.01) << voice.name;
    }
}

// The script's model sometimes places a closure a vowel or a pause away from
// where the lips shut: "top" held through the o into "of", the b of "Bert"
// after the pause. The closure goes where the sound is closed, so it is
// shown; no phone comes out ending before it starts. A b's release after a
// p ("map back", "step back") sounds open while the lips still part, and
// the b is shown too.
TEST(OwnRecognizer, ShowsEachScriptClosureWhereTheLipsShut) {
    const std::pair<Voice, const char*> cases[] = {
        {{espeakNg, "en-gb-x-rp", 150}, "Kate took a cab to the top of the hill."},
        {{espeakNg, "en-gb-scotland", 150}, "Stop, Bert, and step back from the cliff."},
        {{espeakNg, "en-gb-scotland", 210}, "Stop, Bert, and step back from the cliff."},
        {{espeakNg, "en-us+f3", 150}, "Put the map back in the blue box, Bob."},
    };
    for (const auto& [voice, sentence] : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString wav = dir.filePath("voice.wav");
        SpokenSentence spoken;
        ASSERT_TRUE(speakSentence(sentence, voice, wav, spoken)) << sentence;
        RecognizerRun run;
        QString error;
        const QString cuePath = dir.filePath("cues.dat");
        ASSERT_TRUE(run.run({ownRecognizer(), wav, cuePath, 24, QString(sentence), false}, &error))
            << error.toStdString();
        EXPECT_EQ(phonesEndingBeforeTheyStart(run.notes()).join('\n').toStdString(), "")
            << voice.name << " " << sentence;
        QList<MouthCue> cues;
        ASSERT_TRUE(readMouthCues(cuePath, cues, &error)) << error.toStdString();
        const CueAgreement heard = compareCues(spoken, cues, 24);
        EXPECT_EQ(heard.closuresShown, heard.closures)
            << voice.name << " at " << voice.rate << ": " << sentence;
    }
}

// The searches run at once, with or without noise, and the cues must not
// depend on which ends first: the same sound gives the same cue file every
// time.
TEST(OwnRecognizer, HearsTheSameSoundAlikeEveryTime) {
    for (const double noiseDb : {20.0, 0.0}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString wav = dir.filePath("voice.wav");
        SpokenSentence spoken;
        ASSERT_TRUE(speakSentence(scoredSentences[0], {festival, "kal_diphone", 100}, wav, spoken));
        ASSERT_TRUE(noiseDb == 0.0 || addPinkNoise(wav, noiseDb, 138));
        QByteArray first;
        for (int run = 0; run < 4; ++run) {
            const QString cuePath = dir.filePath(QStringLiteral("cues%1.dat").arg(run));
            RecognizerRun recognizer;
            QString error;
            ASSERT_TRUE(
                recognizer.run({ownRecognizer(), wav, cuePath, 24, QString(), false}, &error))
                << error.toStdString();
            QFile file(cuePath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray cues = file.readAll();
            if (run == 0)
                first = cues;
            EXPECT_EQ(cues, first) << "run " << run << " under " << noiseDb << " dB";
        }
        EXPECT_GT(first.count('\n'), 10);
    }
}

// The figures above hold in any order of tests only if a sentence sounds the
// same whatever was spoken before it.
TEST(SpokenSentence, SoundsTheSameWhateverWasSpokenBefore) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto speak = [&](const char* sentence, const char* voice, const char* name) {
        SpokenSentence spoken;
        EXPECT_TRUE(speakSentence(sentence, {Synthesizer::EspeakNg, voice, 150}, dir.filePath(name),
                                  spoken))
            << name;
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    const QByteArray first = speak(sentences[0], "en-us", "first.wav");
    ASSERT_GT(first.size(), 44);
    speak(sentences[1], "en-us+f3", "between.wav");
    EXPECT_EQ(speak(sentences[0], "en-us", "again.wav"), first);
}

// A word the dictionary lacks is said from its letters, a word without
// letters is left out, each with a warning; the rest is still placed.
TEST(OwnRecognizer, SpellsUnknownWordsFromTheirLettersAndSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath("voice.wav");
    SpokenSentence spoken;
    ASSERT_TRUE(speakSentence("My mother met Zorbak at nine.", {}, wav, spoken));
    RecognizerRun run;
    QString error;
    ASSERT_TRUE(run.run(
        {ownRecognizer(), wav, dir.filePath("cues.dat"), 24, "My mother met Zorbak at 9.", true},
        &error))
        << error.toStdString();
    const QStringList expected = {
        "Info: Recognizer: phonetic (phones of any language)",
        "Warn: \"zorbak\" is not in the dictionary: said from its letters (Z AA R B AE K)",
        "Warn: \"9\" has no letter to say: left out of the script",
        "Info: Script aligned: 5 words"};
    for (const QString& note : expected)
        EXPECT_TRUE(run.notes().contains(note)) << note.toStdString() << "\nin\n"
                                                << run.notes().join('\n').toStdString();
    EXPECT_TRUE(std::any_of(run.notes().begin(), run.notes().end(), [](const QString& note) {
        return note.startsWith("Info: Phone Z ");
    })) << "the phones heard are logged with their times";
    QList<MouthCue> cues;
    ASSERT_TRUE(readMouthCues(dir.filePath("cues.dat"), cues, &error));
    EXPECT_GE(compareCues(spoken, cues, 24).closuresShown, 3) << "m, m and b";
}

// A script longer than the speech cannot be placed on it: the phones are
// heard without it, and the notes say so.
TEST(OwnRecognizer, HearsWithoutTheScriptWhenItCannotBePlaced) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath("voice.wav");
    SpokenSentence spoken;
    ASSERT_TRUE(speakSentence(sentences[0], {}, wav, spoken));
    QString script;
    for (const char* sentence : sentences)
        script += QLatin1String(sentence) + ' ';
    RecognizerRun run;
    QString error;
    ASSERT_TRUE(
        run.run({ownRecognizer(), wav, dir.filePath("cues.dat"), 24, script, false}, &error))
        << error.toStdString();
    EXPECT_TRUE(run.notes().contains("Info: Script not aligned: the speech strays too far from "
                                     "it; recognized without it"))
        << run.notes().join('\n').toStdString();
    QList<MouthCue> cues;
    ASSERT_TRUE(readMouthCues(dir.filePath("cues.dat"), cues, &error));
    EXPECT_GE(compareCues(spoken, cues, 24).closuresShown, 2) << "heard, the closures still show";
}

TEST(OwnRecognizer, SaysWhyItCannotRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notSound = dir.filePath("text.wav");
    QFile file(notSound);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF\x10\0\0\0WAVEjunk", 16);
    file.close();
    const QString voice = dir.filePath("voice.wav");
    SpokenSentence spoken;
    ASSERT_TRUE(speakSentence("Hello.", {}, voice, spoken));
    const QString cues = dir.filePath("cues.dat");
    struct Case {
        QStringList arguments;
        QString reason;
    };
    const Case cases[] = {
        {{"-o", cues, notSound}, "Could not read the WAV file"},
        {{"-o", cues, "-d", dir.filePath("missing.txt"), voice},
         "Could not read the dialog script"},
        {{"-o", cues, "-r", "klingon", voice}, "Unknown recognizer: klingon"},
        {{"-o", cues, "--loud", voice}, "Unknown option: --loud"},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.start(ownRecognizer(), c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 1);
        const RecognizerMessage message =
            parseRecognizerMessage(process.readAllStandardError().trimmed().split('\n').last());
        EXPECT_EQ(message.type, "failure");
        EXPECT_TRUE(message.reason.startsWith(c.reason)) << message.reason.toStdString();
        EXPECT_FALSE(QFile::exists(cues));
    }
}

} // namespace
