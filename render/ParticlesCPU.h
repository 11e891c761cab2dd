#pragma once

#include <QPainter>

struct ParticleBatch;
struct ParticleInstance;

// The painter route of the particle renderer, for any paint device.

// The painter composition of a batch blend mode (anything unknown is normal).
QPainter::CompositionMode particleCompositionMode(int blendMode);
// A run of the batch's instances: plain shapes for untinted built-in shapes,
// else tinted sprite frames, each at its alpha.
void drawParticlesCPU(QPainter& painter, const ParticleBatch& batch, int blendMode,
                      const ParticleInstance* begin, const ParticleInstance* end);
// Instances combined by per-channel maximum, then composited in the batch's blend.
void drawParticlesMaxCPU(QPainter& painter, const ParticleBatch& batch);
// Instances merged into blobs by a coverage threshold, with outline and rim shading.
void drawParticlesMergedCPU(QPainter& painter, const ParticleBatch& batch);
