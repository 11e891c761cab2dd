#pragma once

// The scene's layer and clip commands while a clip is edited: hidden and
// off inside it (and in the Character workspace), grouping and new clips on.
void setClipEditActions(bool editing);
