#pragma once

// The ranges the particle card offers for an emitter's counts and rate. A
// file may hold anything; reading and evaluation keep within these.
inline constexpr double kMaxParticleEmitRate = 200.0;
inline constexpr int kMaxParticleBurstCount = 10000;
inline constexpr int kMaxParticlesPerEmitter = 20000;
