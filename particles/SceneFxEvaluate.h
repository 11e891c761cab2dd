#pragma once

#include <vector>

struct ParticleBatch;
struct SceneFx;

// Appends the particle batches of an enabled particle or light effect at the
// frame (scene units, origin at the scene centre); other kinds add nothing.
// The same frame always gives the same batches.
void evaluate(const SceneFx& fx, int frame, int sceneWidth, int sceneHeight, int framesPerSecond,
              std::vector<ParticleBatch>& batches);
void evaluateParticles(const SceneFx& fx, int frame, int sceneWidth, int sceneHeight,
                       int framesPerSecond, std::vector<ParticleBatch>& batches);
