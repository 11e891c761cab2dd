#pragma once

#include "lipsync/MouthCues.h"

#include <QByteArray>
#include <QString>

#include <vector>

// One phone the speech recognizer heard, in its frames of 10 ms.
struct HeardPhone {
    QString phone;
    int startFrame = 0;
    int endFrame = 0; // inclusive
    // The mouth its sound shows, where a judge of the sound told it apart
    // from the phone's own; empty: the phone's.
    QString mouth{};
};

// The classic shape key ("ai" … "etc", "rest") that shows a US English phone
// (ARPAbet, "SIL" for silence); noise and unknown phones show "rest".
QString shapeForPhone(const QString& phone);
// The lips rounded: "o", "u", "wq".
bool isRoundedShape(const QString& shape);
// The shape a phone heard without a script shows: the model, hearing phone
// by phone, names some sounds for phones they seldom are, and those show the
// shape spoken most where it hears them.
QString shapeForHeardPhone(const QString& phone);
// Mouth cues at cueFps from the heard phones: one cue per change of shape,
// frames rising from 1, each frame showing the phone spoken at its middle
// (a closed mouth is never hidden by the phone after it), and a closing
// "rest" cue at the end of the sound, so that the last cue marks the sound's
// length. Each phone shows its mouth, or shapeOf(phone) when it has none.
QList<MouthCue> cuesFromPhones(const std::vector<HeardPhone>& phones, double durationSeconds,
                               int cueFps, QString (*shapeOf)(const QString&) = shapeForPhone);
// The cue file: a header line, then "<frame> <shape>" per cue.
QByteArray cueFileBytes(const QList<MouthCue>& cues);
