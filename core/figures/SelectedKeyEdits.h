#pragma once

#include <functional>

class Director;
class Frame;

// Runs an edit on each of the current layer's selected keys. The keys it
// changed (the edit returns true) get new thumbnails and go into one undo
// step; then beforeRefresh runs (for caches the canvas reads), the canvas
// and the panels refresh and the scene is modified. False, with nothing
// recorded or refreshed, when no key changed.
bool editSelectedKeys(Director& director, const std::function<bool(Frame& key)>& edit,
                      const std::function<void()>& beforeRefresh = {});
