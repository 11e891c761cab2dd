#pragma once

class Hub;

// What the timeline asks about the scene's sound clips.

// The selected sound clip that still exists, else the clip of a selected
// Sound cell (the one starting at its frame); -1 when none.
int selectedSoundClipId(const Hub& hub);
// The start frame of selectedSoundClipId; -1 when none.
int selectedSoundClipStart(const Hub& hub);
