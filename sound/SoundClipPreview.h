#pragma once

#include <QString>

class Hub;

// The name a sound clip is listed by: its stored name, "audio.wav" for a
// sound kept in the project, else its file name; empty for no clip.
QString soundClipDisplayName(const Hub& hub, int clipId);
