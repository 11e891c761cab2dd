#pragma once

#include <QByteArray>

// Where a voice take lands against its recording: the clip's first frame,
// the silence put in front of the audio and the audio cut from its start,
// so that the voice offset moves the sound by fractions of a frame too.
struct VoicePlacement {
    int startFrame = 0;
    double padSeconds = 0.0;
    double trimSeconds = 0.0;
};
VoicePlacement voiceTakePlacement(double offsetSeconds, int fps, int recordStartFrame);

// What trimAndPadWav did.
enum class WavEdit {
    Unchanged = 0,
    Changed = 1,
    NothingLeft = 2, // the bytes are cleared
    Refused = 3,     // not a plain PCM or float WAV, or too much silence asked
};
// Cuts `trimSeconds` from the start of a canonical WAV (the data chunk right
// after a 16-byte format chunk) and puts `padSeconds` of silence in front,
// at most three seconds.
WavEdit trimAndPadWav(QByteArray& wav, double trimSeconds, double padSeconds);

// The little-endian 32-bit value at the offset; 0 when it lies outside.
int readLe32(const QByteArray& bytes, int offset);
