#pragma once

#include <QString>

#include <vector>

struct FxRow;

// The keys the track area shows on its scene and effect rows, read from the
// Director on every call.

// A camera (1), background (3) or scene-effect (4) key at exactly the frame
// that eases into the next key; false for any other row type.
bool sceneKeyTweens(int type, int frame);
// The first key of that track after the frame; -1 when none or for another type.
int nextSceneKeyAfter(int type, int frame);
// The wind keys, ascending.
std::vector<int> windKeyFrames();
// The key frames of an effect row, ascending: its clip's animated properties
// and its emitter's tracks, else the effect keys whose stacks hold its entry.
std::vector<int> fxRowKeyFrames(const FxRow& row);
// The key frames of one property row in stored order: an emitter track for
// "location", "size" and "area", else the clip property of that name.
std::vector<int> fxPropertyKeyFrames(const FxRow& row, const QString& property);
