#pragma once

#include "lipsync/MouthCues.h"

#include <QList>
#include <QString>

// One phoneme espeak-ng spoke, in seconds from the start of its sound.
struct SpokenPhoneme {
    QString name; // espeak-ng's mnemonic
    double start = 0.0;
    double end = 0.0;
};

struct SpokenSentence {
    QList<SpokenPhoneme> phonemes;
    double seconds = 0.0;
};

// Speaks the text through libespeak-ng into a 16-bit mono WAV file and keeps
// the phonemes it reports with their start times. Each sentence is spoken by
// a process of its own, so that it sounds the same whatever was spoken before
// it. False when the voice is missing or the file cannot be written.
bool speakSentence(const QString& text, const QString& voice, int wordsPerMinute,
                   const QString& wavPath, SpokenSentence& spoken);

// The US English phone (ARPAbet) an espeak-ng phoneme says, "SIL" for its
// pauses; empty for a phoneme the table lacks.
QString arpabetOfSpokenPhoneme(const QString& name);

struct CueAgreement {
    int frames = 0;
    int agreeing = 0; // frames whose spoken mouth the cues show within a frame
    int closures = 0; // spoken m, b and p
    int closuresShown = 0;
};

// Compares the cues with the mouths of the spoken phonemes (through the
// recognizer's own phone table) at the middle of every cue frame.
CueAgreement compareCues(const SpokenSentence& spoken, const QList<MouthCue>& cues, int fps);
