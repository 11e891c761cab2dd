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

struct StrokeBrushSettings;

// The dab mesh of a stamp-brush stroke or limb, with the content it was built
// from: the canvas draws it, and the Director's caches accept it again only
// while every stamp still matches.
struct InkStrokeMesh {
    // Finished quads of the CPU and warped routes; emptied by every build.
    std::vector<StampInstance> vertices;
    // The dabs placed along the chains, expanded into quads where they are drawn.
    std::vector<Dab> dabs;
    DabStyle dabStyle;
    // Dabs were placed; without, only `vertices` holds what to draw.
    bool built = false;
    // Something to draw: the only meshes the canvas draws and the caches accept.
    bool hasDabs = false;
    // Unique number of the build (0: never stored), and the cache generation.
    std::int64_t serial = 0;
    std::int64_t generation = 0;
    std::uint64_t renderHash = 0;
    std::uint64_t wobbleHash = 0;
    std::uint32_t colorRgba = 0;

    // Empties the mesh and places the dabs of every chain with the brush's
    // style; the wobble seed goes to the style's random seed.
    void buildDabs(const std::vector<SampleChain>& chains, const StrokeBrushSettings& brush,
                   int seedId, const QColor& colour, int wobbleSeed);
};

// Empties out and appends the dabs of all chains in order: one step every
// spacing x dab size along each chain, from its start, countPerStep dabs a step.
void placeDabsAlongChains(std::vector<Dab>& out, const std::vector<SampleChain>& chains,
                          const StrokeBrushSettings& brush);

// The style a brush index gives by itself (its per-brush defaults).
void dabStyleForBrush(int brushIndex, int figId, const QColor& baseColour, DabStyle& out);
// The per-draw style of the stamp renderer with this brush's effective values.
void toDabStyle(const StrokeBrushSettings& brush, int figId, const QColor& baseColour,
                DabStyle& out);

// Empties out and appends the quads of every dab in order.
void generateStampDabs(const std::vector<Dab>& dabs, const DabStyle& style,
                       std::vector<StampInstance>& out);

// A random number in [0, 1) from a dab index and the seeds.
double stampRandArc(int index, int figId, int brushIndex, std::uint32_t salt, int stampRngSeed);
