#pragma once

#include <QString>

class Director;

// The name a sound clip is listed by: its stored name, "audio.wav" for a
// sound kept in the project, else its file name; empty for no clip.
QString soundClipDisplayName(const Director& director, int clipId);
// Stops every sound, then plays that one clip alone.
void previewSoundClip(Director& director, int clipId);
// Stops the clip preview when one plays.
void stopFrameSoundPreview(Director& director);
// Whether the clip preview plays.
bool isFrameSoundPreviewPlaying(const Director& director);
