#pragma once

#include <vector>

class Hub;

// The keys an edit of the selection reaches: the selected keys of the current
// layer, else the current key, so that an edit made before any frame was
// selected on the timeline is not lost.
std::vector<int> keysToEdit(const Hub& hub);
