// Particle and light emission. The simulations are not built yet: an
// effect yields no batches, so the canvas and the export draw nothing for it.
#include "particles/SceneFxEvaluate.h"

#include "model/SceneFx.h"
#include "particles/ParticleBatch.h"

void evaluateSceneFx(const SceneFx&, int, int, int, double, std::vector<ParticleBatch>&) {}
