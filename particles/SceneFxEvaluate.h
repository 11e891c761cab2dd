#pragma once

#include <vector>

struct ParticleBatch;
struct SceneFx;

// Appends the particle batches of an enabled particle or light scene effect
// at the frame (scene units); other kinds add nothing.
void evaluateSceneFx(const SceneFx& fx, int frame, int sceneWidth, int sceneHeight,
                     double framesPerSecond, std::vector<ParticleBatch>& batches);
