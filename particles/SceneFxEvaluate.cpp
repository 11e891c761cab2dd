// Particle and light emission. The simulations are not built yet: an
// effect yields no batches, so the canvas and the export draw nothing for it.
#include "model/SceneFx.h"
#include "particles/ParticleBatch.h"

void SceneFx::evaluate(int, int, int, double, std::vector<ParticleBatch>&) const {}
