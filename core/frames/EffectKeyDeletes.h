#pragma once

class Director;

// Deleting the effect keys that the timeline's effect rows select, each one
// undo step; nothing happens when the selection names no key.

// The layer-effect key of the selected layer-effect cell.
void clearLayerFxFrame(Director& director);
// The scene-effect key at the playhead.
void clearSceneFxFrame(Director& director);
// The wind key at the selected cell's frame, else at the playhead.
void clearWindFrame(Director& director);
// The key selected in the scene effects row: the wind key when the frame
// holds one and no scene-effect key, else the scene-effect key.
void clearFxRowSelection(Director& director);
// The keys of the selected effect property cell: the clip's property keys
// at that frame and, on a scene row, the emitter's keyed tracks there.
void deleteFxTimelineKeys(Director& director);
