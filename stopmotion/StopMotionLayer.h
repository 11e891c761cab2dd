#pragma once

class Hub;

// The stop-motion layer's length in frames; 0 when it is empty or missing,
// or without a Director.
int stopMotionLayerEnd(const Hub* director);
