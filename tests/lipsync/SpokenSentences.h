#pragma once

#include "lipsync/MouthCues.h"

#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

// One phone a synthesizer spoke, in seconds from the start of its sound.
struct SpokenPhoneme {
    QString name;  // the synthesizer's own
    QString phone; // the US English phone (ARPAbet, "SIL" for pauses); empty when unknown
    double start = 0.0;
    double end = 0.0;
};

struct SpokenSentence {
    QList<SpokenPhoneme> phonemes;
    double seconds = 0.0;
};

enum class Synthesizer { EspeakNg, Festival };

struct Voice {
    Synthesizer synthesizer = Synthesizer::EspeakNg;
    const char* name = "en-us"; // espeak-ng's voice, or festival's voice_<name>
    // espeak-ng: words a minute; festival: per cent of the voice's own speed.
    int rate = 175;
};

// Speaks the text into a 16-bit mono WAV file and keeps the phones the
// synthesizer reports with their times: libespeak-ng's phoneme events, or
// festival's segment relation. Each sentence is spoken by a process of its
// own, so that it sounds the same whatever was spoken before it. False when
// the voice is missing or the file cannot be written.
bool speakSentence(const QString& text, const Voice& voice, const QString& wavPath,
                   SpokenSentence& spoken);

// The samples of a WAV file a synthesizer wrote, at 16 kHz, 16 bits and
// mono as the recognizer's judges hear them; empty when it cannot be read.
std::vector<std::int16_t> spokenSamples(const QString& wavPath);

// Mixes pink noise into the WAV file at that ratio of the speech's power to
// the noise's, the same noise for the same seed.
bool addPinkNoise(const QString& wavPath, double signalToNoiseDb, unsigned seed);

// What a viewer sees of the cues against the mouths of the spoken phones
// (through the recognizer's own phone table) at the middle of every cue frame.
struct CueAgreement {
    int frames = 0;
    int withinFrame = 0; // frames whose shown mouth is spoken at it or a neighbouring frame
    int exact = 0;       // frames whose shown mouth is spoken at it
    int closures = 0;    // spoken m, b and p
    int closuresShown = 0;
    int strayClosures = 0; // frames closed where no m, b or p is spoken at or beside them
    int shownChanges = 0;  // frames whose shown mouth differs from the frame before
    int spokenChanges = 0;
    // Per spoken mouth: its frames, and those of them agreeing within a frame,
    // so that a change is tuned on the mouths it loses.
    QMap<QString, int> spokenFrames;
    QMap<QString, int> agreedFrames;
    // The stray closed frames by the phone spoken at them ("SIL" for a
    // pause), so that a change is tuned on the closures it adds.
    QMap<QString, int> strayOnPhones;

    CueAgreement& operator+=(const CueAgreement& other);
    double withinShare() const { return double(withinFrame) / std::max(frames, 1); }
    double exactShare() const { return double(exact) / std::max(frames, 1); }
    double strayClosureShare() const { return double(strayClosures) / std::max(frames, 1); }
    // Cue changes per second over the spoken mouths' changes per second.
    double changeRatio() const { return double(shownChanges) / std::max(spokenChanges, 1); }
};

CueAgreement compareCues(const SpokenSentence& spoken, const QList<MouthCue>& cues, int fps);
