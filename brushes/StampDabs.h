#pragma once

#include "model/StrokeSample.h"

#include <QColor>

#include <array>
#include <cstdint>
#include <vector>

// Dabs of stamp brushes: where they sit along a stroke, the per-draw style the
// stamp shader receives as uniforms, and their expansion into the quads to
// draw. Every random choice is a pure hash of the dab's index, the figure id,
// the brush index and a seed, so a dab looks the same on every redraw, on the
// GPU and on the CPU.

// One dab, uploaded unchanged as two vec4 instance attributes (stride 32).
struct Dab {
    float x = 0.0f;
    float y = 0.0f;
    float tipDiameter = 0.0f;
    float tangentDeg = 0.0f; // counter-clockwise, 0..360, as QLineF::angle()
    float stampIndex = 0.0f; // step index along the chain
    float subIdx = 0.0f;     // stampIndex x countPerStep + k
    float arcFrac = 0.0f;    // arc length of the step over the chain length
    std::int32_t zero = 0;
};
static_assert(sizeof(Dab) == 32);

constexpr int kMaxStampLeaves = 32;
constexpr int kMaxPaletteColours = 64;

// Brush parameters of one draw call; each field feeds the uniform of its name.
struct DabStyle {
    int brushIndex = 0;
    int figId = 0;
    int stampRngSeed = 0;
    int leafCount = 1;
    int countPerStep = 1;
    int shapeVariantCount = 1;
    int paletteSize = 1;
    int hueSteps = 1;
    int litSteps = 1;
    int satSteps = 1;
    int orientMode = 0; // 0 fixed, 1 follow the stroke with jitter, 2 follow the stroke
    int scatterSym = 0;
    int doFlipX = 0;
    int doFlipY = 0;
    float spacing = 0.0f;
    float angJitter = 0.0f;
    float angOffset = 0.0f;
    float sclJitter = 0.0f;
    float hueJitter = 0.0f;        // degrees
    float lightnessJitter = 0.0f;  // percent
    float saturationJitter = 0.0f; // percent
    float scatterAmt = 0.0f;
    float alphaJitter = 0.0f;
    float aspectRatio = 1.0f;
    float endFade = 0.0f;
    float sizeMul = 1.0f;
    std::array<float, 4> baseColor{};
    std::array<float, kMaxPaletteColours * 4> palette{};
    std::array<float, kMaxStampLeaves * 6> leafData{};

    // Fills the jittered colour grid around the base colour.
    void buildPalette(const QColor& baseColour);
    // The palette colour for three random numbers in [0, 1).
    std::array<float, 4> paletteColor(double rH, double rL, double rS) const;
};

// One quad of the CPU stamp path.
struct StampInstance {
    double x = 0.0;
    double y = 0.0;
    float size = 0.0f;
    float quadScaleX = 1.0f;
    float quadScaleY = 1.0f;
    float rotation = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
    std::uint8_t flipX = 0;
    std::uint8_t flipY = 0;
    std::uint8_t variant = 0;
};

// One stroke's stamps as the canvas draws them: finished dabs, or the anchors
// from which the renderer places them (on the GPU when it can) with the style.
struct StampBatch {
    std::vector<StampInstance> dabs;
    std::vector<Dab> anchors;
    DabStyle params;
    // Made for placement from anchors.
    bool anchorsMode = false;
    // Identifies what produced the batch.
    std::uint64_t contentHash = 0;

    bool hasAnchors() const { return !anchors.empty(); }
};

struct StrokeBrushSettings;

// Empties out and appends the dabs of all chains in order: one step every
// spacing x dab size along each chain, from its start, countPerStep dabs a step.
void placeDabsAlongChains(std::vector<Dab>& out, const std::vector<SampleChain>& chains,
                          const StrokeBrushSettings& brush);

// The style a brush index gives by itself (its per-brush defaults).
void dabStyleForBrush(int brushIndex, int figId, const QColor& baseColour, DabStyle& out);

// Empties out and appends the quads of every dab in order.
void generateStampDabs(const std::vector<Dab>& dabs, const DabStyle& style,
                       std::vector<StampInstance>& out);

// A random number in [0, 1) from a dab index and the seeds.
double stampRandArc(int index, int figId, int brushIndex, std::uint32_t salt, int stampRngSeed);
