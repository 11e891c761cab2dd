#pragma once

#include "model/MouthSetup.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// What a mouth set-up says about its drawings and stops: the lookups that
// turn a mouth shape, a role or a tracked face into a drawing index or a
// channel value. Keys passed in are trimmed and lowered; stored keys are
// compared exactly.

// The highest drawing index a set-up keeps a role for: a file asking for more
// is not followed, so that it cannot make the role list huge.
constexpr int maxMouthDrawingIndex = 99999;

enum MouthShapeSet {
    ClassicMouthShapes = 0,
    OpenClosedMouthShapes = 1,
};

enum MouthRole {
    NoMouthRole = 0,
    RestMouthRole = 1,
    SmileMouthRole = 2,
    OpenMouthRole = 3,
    RoundMouthRole = 4,
    ClosedMouthRole = 5,
};

// The mouth scores of one face-tracking sample, each 0 to 1.
struct MouthValues {
    float jawOpen = 0.0f;
    float mouthSmile = 0.0f;
    float mouthSmileLeft = 0.0f;
    float mouthSmileRight = 0.0f;
    float mouthFrown = 0.0f;
    float mouthStretch = 0.0f;
    float mouthFunnel = 0.0f;
    float mouthPucker = 0.0f;
    float mouthClosed = 0.0f;
    float mouthLower = 0.0f;
    float tongueOut = 0.0f;
    float mouthPress = 0.0f;
    float mouthRollLower = 0.0f;
};

// The drawing stored under the key when it lies below drawingCount; -1
// otherwise (also for a null key).
int frameOfKey(const MouthSetup& setup, const char* key, int drawingCount);
int firstFrameOfKeys(const MouthSetup& setup, int drawingCount,
                     std::initializer_list<const char*> keys);
// The drawing that shows a shape key, falling back to related shapes and
// then to any set-up drawing; -1 when there is none.
int frameForPhoneme(const MouthSetup& setup, const QString& key, int drawingCount);
// The lowest drawing of the role, else of its fallback roles; -1 when none.
int frameForRole(const MouthSetup& setup, int role, int drawingCount);
int frameForPhonemeByRole(const MouthSetup& setup, const QString& key, int drawingCount);
int roleAt(const MouthSetup& setup, int drawingIndex);
// A negative or huge index is ignored; the list grows with unused entries.
void setRole(MouthSetup& setup, int drawingIndex, int role);
bool hasMorphStops(const MouthSetup& setup);
// Writes the position of the first stop with the key; false, with `pos`
// untouched, when there is none.
bool morphStopPosition(const MouthSetup& setup, const QString& key, double* pos);
// Turns the mouth cue letters that older files used as keys into shape keys.
void convertCueLetterKeys(MouthSetup& setup);
// The shape key of an older mouth cue letter ("A" … "H", "X"); empty for any
// other text. Clears `exact` for "c", whose mouth serves both "ai" and "e".
QString cueLetterToPhonemeKey(const QString& letter, bool* exact);

// "rest", "mbp" and "closed" are closed mouths; every other key is open.
bool isClosedMouthKey(const QString& key);
int roleForPhoneme(const QString& key);
QStringList phonemeKeys();
QStringList phonemeLabels();
QStringList mouthRoleLabels();
QStringList mouthChannelNames();
QStringList mouthChannelLabels();
QString mouthShapeLabel(const char* key);

// The grade 0..1 of a mouth channel name ("jawOpen" …) in a face's scores; 0
// for any other name.
float mouthChannelScore(const MouthValues& values, const QString& channel);
// The drawing a tracked face shows in a drawing set-up; -1 for none. `label`
// gets the winning shape's label.
int mouthFrameFromFace(const MouthSetup& setup, const MouthValues& values, int drawingCount,
                       QString* label = nullptr);
// The channel value a tracked face asks of the set-up's stops.
double morphValueFromFace(const MouthSetup& setup, const MouthValues& values, double restValue,
                          bool stepped, QString* label = nullptr);
