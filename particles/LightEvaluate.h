#pragma once

#include <QColor>
#include <QPointF>

#include <cstdint>
#include <vector>

struct ParticleBatch;
struct SceneFx;

// The light effect's batches at the frame (see evaluate), and the pieces of
// its evaluation.
void evaluateLight(const SceneFx& fx, int frame, int sceneWidth, int sceneHeight,
                   std::vector<ParticleBatch>& batches);

// Widths in scene units and the two colours of one light stroke.
struct LightStrokeStyle {
    double coreWidth = 0.0;
    double glowWidth = 0.0;
    QColor coreColor;
    QColor glowColor;
};

// The seed of one light element from four integers.
std::uint32_t lightSeed(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
// A jagged polyline from a to b: 2^passes + 1 points, passes = detail in 1..9.
std::vector<QPointF> buildBolt(QPointF a, QPointF b, int detail, double jaggedness,
                               std::uint32_t seed);
// A closed ring of 2^detail points (detail in 3..7), its radius jittered and smoothed.
std::vector<QPointF> buildJaggedRing(QPointF centre, double radius, int detail, double jaggedness,
                                     std::uint32_t seed);
// One sprite per segment and a round cap per point, wide and faint into
// `glow`, narrow and bright into `core`.
void emitLightStroke(const std::vector<QPointF>& points, bool closed, const LightStrokeStyle& style,
                     double alpha, ParticleBatch& glow, ParticleBatch& core);
// Side bolts off a bolt of at least four points.
void addBoltBranches(const SceneFx& fx, const std::vector<QPointF>& bolt,
                     const LightStrokeStyle& style, double alpha, std::uint32_t seed, int count,
                     ParticleBatch& glow, ParticleBatch& core);
// Appends an instance unless it is too faint or has no extent.
void appendLightInstance(ParticleBatch& batch, QPointF position, double halfLength,
                         double halfWidth, double rotation, const QColor& colour, double alpha,
                         double lifeFraction, float frame);
