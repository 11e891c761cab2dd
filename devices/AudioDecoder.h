#pragma once

#include <QString>

// Decodes any audio file FFmpeg's libraries read (MP3, Ogg, FLAC, AAC, AIFF,
// WAV...) into a 16-bit PCM WAV file at the sound's own rate, mono or
// stereo (more channels are mixed down to two). True only when the WAV file
// exists afterwards; otherwise false with the reason in `error`, and no WAV
// file is left behind.
bool decodeAudioToWav(const QString& sourcePath, const QString& wavPath, QString* error = nullptr);
