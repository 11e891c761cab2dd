#pragma once

#include "SpokenSentences.h"

#include <QString>
#include <QStringList>

// One sentence spoken by a voice and heard by a recognizer the way the
// lip-sync command runs it, scored by what a viewer sees.
struct HeardSentence {
    SpokenSentence spoken;
    CueAgreement agreement;
    QStringList notes;       // the recognizer's
    double runSeconds = 0.0; // the recognizer's run, from its start to its end
};

// Speaks the sentence into a WAV file in folder (pink noise mixed in at
// noiseDb when above 0, the same noise every time), runs the recognizer on
// it with the sentence as its script or without one, and compares its cues
// at fps with the spoken phones. False, with the reason in error, when the
// voice cannot speak it or the recognizer fails.
bool hearSentence(const QString& recognizer, const QString& sentence, const Voice& voice,
                  double noiseDb, bool withScript, const QString& folder, int fps,
                  HeardSentence& heard, QString& error);

// Whether the recognizer placed every word of the sentence's script.
bool scriptAligned(const QString& sentence, const QStringList& notes);
