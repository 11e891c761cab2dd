#pragma once

class Director;

// The index of the first stop-motion layer, adding one after the others when
// the scene has none.
int ensureStopMotionLayer(Director& director);
// The stop-motion layer's length in frames; 0 when it is empty or missing,
// or without a Director.
int stopMotionLayerEnd(const Director* director);
