#pragma once

#include <map>
#include <utility>
#include <vector>

class Hub;

// Says that the pictures of the frames showing the keys of a layer changed:
// a key is blended into the in-betweens on both sides of it, up to the full
// keys before and after, and past the last full key the frames run to the end;
// while a simulation carries a change to later frames and other layers, that
// every picture may have.
void tellKeyPicturesChanged(const Hub& hub, int layer, const std::vector<int>& keys);

// Where a layer's keys stand, each with whether it changes clips only.
using KeyPlaces = std::map<int, bool>;
KeyPlaces keyPlacesOf(const Hub& hub, int layer);

// The same as tellKeyPicturesChanged for keys that moved (from, to) from the
// places `before`: the frames showing them before and after the move, and
// those of any key that came or went with it.
void tellKeysMoved(const Hub& hub, int layer, const KeyPlaces& before,
                   const std::vector<std::pair<int, int>>& moves);
