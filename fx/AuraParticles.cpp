// The Energy effect's particles. The effect's styles are not built yet: a
// figure yields no batches, so the canvas and the effect chain draw nothing
// for it.
#include "model/Figure.h"
#include "particles/ParticleBatch.h"

void Figure::generateAuraParticles(int, const std::vector<FigureFx>&,
                                   std::vector<ParticleBatch>&) const {}
