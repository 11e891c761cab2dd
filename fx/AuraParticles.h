#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <vector>

struct AuraChain;
class Figure;
struct FigureFx;
struct ParticleBatch;

// The pieces of the Energy effect's particles (generateAuraParticles).

// The Energy styles on the effect's target chains, appending their batches:
// charge crawling along the chains (glow, charge), lightning along them and
// shots off them (glow, core, sparks).
void chargeParticles(const FigureFx& fx, const std::vector<const AuraChain*>& chains, int figureId,
                     int frame, std::vector<ParticleBatch>& out);
void lightningParticles(const FigureFx& fx, const std::vector<const AuraChain*>& chains,
                        int figureId, int frame, std::vector<ParticleBatch>& out);
void shootParticles(const FigureFx& fx, const std::vector<const AuraChain*>& chains, int figureId,
                    int frame, std::vector<ParticleBatch>& out);
// An additive, colour-only batch of the sprite.
ParticleBatch auraBatch(const QString& spriteRef, bool maxBlend);
// Evenly spread points along the chain: 6 to 8 round a closed one, 2 to 8
// along an open one (ends included).
std::vector<QPointF> auraChainAnchors(const AuraChain& chain, double spacing);
// A jagged bolt: each level puts a displaced midpoint in every edge.
std::vector<QPointF> displaceBoltPath(const std::vector<QPointF>& path, bool closed, int levels,
                                      double amplitude, unsigned seed);
// One stretched particle per edge and a round one per point, into the glow
// (edge colour, fainter) and the core batch.
void strokeBoltPath(const std::vector<QPointF>& path, bool closed, double coreWidth,
                    double glowWidth, const QColor& core, const QColor& edge, double alpha,
                    ParticleBatch& glow, ParticleBatch& coreBatch);
// Short side bolts off a bolt path of at least four points.
void emitBoltBranches(const std::vector<QPointF>& path, bool closed, double chainLength, int count,
                      double reachFactor, double coreWidth, double glowWidth, const QColor& core,
                      const QColor& edge, double alpha, unsigned seed, ParticleBatch& glow,
                      ParticleBatch& coreBatch);
// Appends one instance unless it is too faint or too small.
void appendAuraParticle(ParticleBatch& batch, QPointF position, double halfLength, double halfWidth,
                        double rotation, const QColor& colour, double alpha, double lifeFraction,
                        float frame);

// Appends the particle batches of the enabled Energy effects of the stack
// for the figure at the frame.
void generateAuraParticles(const Figure& figure, int frame, const std::vector<FigureFx>& stack,
                           std::vector<ParticleBatch>& batches);
