#pragma once

#include <functional>

class Hub;
class Polyfill;

// Writes the selected polyfill of the first selected figure in every selected
// key of the current layer that holds it, as one undo step; false when no key
// held it.
bool editSelectedPolyfill(Hub& hub, const std::function<void(Polyfill&)>& write);
