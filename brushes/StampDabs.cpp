/*
 * Turns sampled strokes into stamps in two stages. The first walks each chain by arc length and
 * drops dabs carrying position, width, direction and index; the second expands each dab into one
 * quad, or one per leaf, using a DabStyle that holds the brush's resolved settings and a small
 * colour palette. Randomness comes from hashing indexes, ids, a salt and a seed rather than from a
 * running generator, so the same input gives the same stamps. A DabStyle has to be filled, palette
 * included, before stamps are generated from it.
 */
#include "brushes/StampDabs.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushDefaults.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "model/HashCombine.h"
#include "model/StrokeBrushSettings.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Position of step i of n on the -1..1 axis of a palette grid.
double stepFactor(int i, int n) {
    // Four steps give -1, -1/3, 1/3 and 1. A single step returns 0, which means no jitter and
    // avoids dividing by zero.
    return n == 1 ? 0.0 : 2.0 * i / (n - 1) - 1.0;
}

int gridCell(int steps, double r) {
    // Maps r to one of the equal cells: 4 steps and 0.6 give cell 2. The clamp keeps r = 1.0 in
    // the last cell.
    return std::clamp(int(steps * r), 0, steps - 1);
}

double smoothFade(double arcFrac, double endFade) {
    if (endFade <= 0.0)
        return 1.0;
    // Measures how far the nearer end is, as a share of endFade. With endFade 0.2 and arcFrac
    // 0.05, t is 0.25 and the result about 0.16. Above 0.5 the two ramps overlap and the middle no
    // longer reaches 1.
    const double t =
        std::min(std::min(arcFrac / endFade, 1.0), std::min((1.0 - arcFrac) / endFade, 1.0));
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

void placeDabsAlongChains(std::vector<Dab>& out, const std::vector<SampleChain>& chains,
                          const StrokeBrushSettings& brush) {
    out.clear();
    const double spacing = effectiveSpacing(brush);
    const double sizeMul = effectiveSizeMultiplier(brush);
    // The fraction is dropped, so 2.7 places two dabs; at least one is placed at each step.
    const int perStep = std::max(1, int(effectiveCountPerStep(brush)));
    std::vector<double> lengths;
    for (const SampleChain& chain : chains) {
        if (chain.size() < 2)
            continue;
        // Running arc length at each sample, with lengths[0] at 0. The buffer is reused from chain
        // to chain.
        lengths.assign(chain.size(), 0.0);
        // A plain root: hypot's care for huge values costs a tenth of a release here.
        for (std::size_t i = 1; i < chain.size(); ++i) {
            const double dx = chain[i].x - chain[i - 1].x;
            const double dy = chain[i].y - chain[i - 1].y;
            lengths[i] = lengths[i - 1] + std::sqrt(dx * dx + dy * dy);
        }
        const double total = lengths.back();
        // Skips chains with no real length, whose division by total below would be meaningless;
        // the negated test also catches NaN.
        if (!(total > 1e-6))
            continue;
        // QLineF measures degrees counter-clockwise as seen with y pointing down, so
        // generateStampDabs subtracts the sine when it moves along y.
        const auto angleOf = [&chain](std::size_t from, std::size_t to) {
            return QLineF(chain[from].x, chain[from].y, chain[to].x, chain[to].y).angle();
        };
        // Segment j runs from sample j - 1 to sample j, so j never drops below 1.
        std::size_t j = 1;
        int step = 0;
        // The small tolerance keeps a final dab that rounding has pushed just past the end; g is
        // clamped so that it still lands on the chain. Steps restart at 0 for each chain.
        for (double s = 0.0; s <= total + 1e-6; ++step) {
            const double g = std::clamp(s, 0.0, total);
            // The arc position only grows, so the segment search moves forward.
            while (j + 1 < chain.size() && lengths[j] < g - 1e-9)
                ++j;
            const double h = lengths[j - 1];
            const double d = lengths[j] - h;
            // Repeated samples make a segment of zero length; l = 0 then uses its start point
            // instead of dividing by zero.
            const double l = d > 1e-9 ? (g - h) / d : 0.0;
            const StrokeSample& a = chain[j - 1];
            const StrokeSample& b = chain[j];
            Dab dab;
            dab.x = float(a.x + (b.x - a.x) * l);
            dab.y = float(a.y + (b.y - a.y) * l);
            const double diameter = a.width + (b.width - a.width) * l;
            dab.tipDiameter = float(diameter);
            // A zero-length segment has no direction, so the previous segment's is used. The first
            // segment has none before it and falls back to its own.
            dab.tangentDeg = float(d > 1e-9 || j == 1 ? angleOf(j - 1, j) : angleOf(j - 2, j - 1));
            dab.stampIndex = float(step);
            dab.arcFrac = float(std::clamp(s / total, 0.0, 1.0));
            // Dabs of one step share position and stampIndex and differ only in subIdx: step 3
            // with two per step gives 6 and 7.
            for (int k = 0; k < perStep; ++k) {
                dab.subIdx = float(step * perStep + k);
                out.push_back(dab);
            }
            // The floor keeps tiny or zero widths (and odd settings) from
            // producing endless dabs.
            const double advance = std::max(std::max(diameter * sizeMul, 0.25) * spacing, 0.25);
            // A non-finite advance jumps past the end, so the chain stops after the current step.
            s += std::isfinite(advance) ? advance : total + 1.0;
        }
    }
}

double stampRandArc(int index, int figId, int brushIndex, std::uint32_t salt, int stampRngSeed) {
    // The salt separates the draws made for one index, so size and angle, say, don't move
    // together. Unsigned arithmetic makes overflow well defined, and 24 bits of the mixed value
    // give a result in [0, 1).
    const std::uint32_t v = std::uint32_t(index) * 374761393u ^ std::uint32_t(figId) * 1274126177u ^
                            std::uint32_t(brushIndex) * 2246822519u ^ salt ^
                            std::uint32_t(stampRngSeed) * 85152471u;
    return double(HashCombine::mix(v) & 0xFFFFFFu) / 16777216.0;
}

// Reads the three jitter fields, so they must be final before the call. An axis without jitter
// shrinks to one step; with all three active the grid has 64 colours of four floats each.
void DabStyle::buildPalette(const QColor& baseColour) {
    hueSteps = hueJitter > 0.0f ? 4 : 1;
    litSteps = lightnessJitter > 0.0f ? 4 : 1;
    satSteps = saturationJitter > 0.0f ? 4 : 1;
    const QColor base = baseColour.toHsl();
    // Qt reports hue -1 for greys. Such a base takes hue 0 below, so hue jitter doesn't affect it.
    const int baseHue = base.hslHue();
    const int baseSat = base.hslSaturation();
    const int baseLight = base.lightness();
    const int alpha = base.alpha();
    int count = 0;
    for (int j = 0; j < hueSteps; ++j) {
        for (int k = 0; k < litSteps; ++k) {
            for (int m = 0; m < satSteps; ++m) {
                // Lightness and saturation jitter are percentages of 255, while hue jitter is in
                // degrees. A lightness jitter of 10 gives offsets of -25, -8, 8 and 25 after
                // truncation.
                const int dl = int(lightnessJitter * stepFactor(k, litSteps) * 255.0 / 100.0);
                const int ds = int(saturationJitter * stepFactor(m, satSteps) * 255.0 / 100.0);
                const int dh = int(hueJitter * stepFactor(j, hueSteps));
                QColor entry = baseColour.toRgb();
                // An unjittered entry is the base colour itself, not its
                // integer HSL round trip.
                if (dl != 0 || ds != 0 || dh != 0) {
                    // A jitter above 360 degrees still gives a hue in range.
                    const int hue = baseHue >= 0 ? ((baseHue + dh) % 360 + 360) % 360 : 0;
                    // Clamping keeps the values within what setHsl accepts; out of range they
                    // would make the colour invalid.
                    entry.setHsl(hue, std::clamp(baseSat + ds, 0, 255),
                                 std::clamp(baseLight + dl, 0, 255), alpha);
                }
                float* out = palette.data() + std::size_t(count) * 4;
                out[0] = float(entry.redF());
                out[1] = float(entry.greenF());
                out[2] = float(entry.blueF());
                out[3] = float(entry.alphaF());
                ++count;
            }
        }
    }
    paletteSize = std::max(1, count);
}

std::array<float, 4> DabStyle::paletteColor(double rH, double rL, double rS) const {
    // Must follow the loop order of buildPalette: hue outermost, saturation innermost. With four
    // steps each, draws of 0.6, 0.3 and 0.9 pick cells 2, 1 and 3, which is entry 39.
    const int index = (gridCell(hueSteps, rH) * litSteps + gridCell(litSteps, rL)) * satSteps +
                      gridCell(satSteps, rS);
    if (index < 0 || index >= paletteSize)
        return baseColor;
    const float* entry = palette.data() + std::size_t(index) * 4;
    return {entry[0], entry[1], entry[2], entry[3]};
}

namespace {

// Every field dabStyleForBrush sets, the palette aside: callers that override
// the jitters build it once afterwards.
void fillBrushDefaults(int brushIndex, int figId, const QColor& baseColour, DabStyle& out) {
    // Starts from a fresh style so that nothing from a previous brush, such as leaves or palette,
    // survives in a reused object.
    out = DabStyle();
    out.brushIndex = brushIndex;
    out.figId = figId;
    out.stampRngSeed = 0;
    out.leafCount = std::clamp(stampLeafCount(brushIndex), 1, kMaxStampLeaves);
    out.countPerStep = std::max(1, int(defaultCountPerStep(brushIndex)));
    out.shapeVariantCount = std::max(1, stampVariantCount(brushIndex));
    out.spacing = float(defaultSpacing(brushIndex));
    out.angJitter = float(defaultAngleJitter(brushIndex));
    out.angOffset = float(defaultAngleOffset(brushIndex));
    out.sclJitter = float(defaultScaleJitter(brushIndex));
    out.hueJitter = float(defaultHueJitter(brushIndex));
    out.lightnessJitter = float(defaultLightnessJitter(brushIndex));
    out.saturationJitter = float(defaultSaturationJitter(brushIndex));
    out.scatterAmt = float(defaultScatterAmount(brushIndex));
    out.alphaJitter = float(defaultAlphaJitter(brushIndex));
    out.aspectRatio = float(defaultAspectRatio(brushIndex));
    out.endFade = float(defaultEndFade(brushIndex));
    out.sizeMul = float(defaultSizeMultiplier(brushIndex));
    out.orientMode = defaultOrientationMode(brushIndex);
    out.scatterSym = stampSymmetricScatter(brushIndex) ? 1 : 0;
    out.doFlipX = stampRandomFlipX(brushIndex) ? 1 : 0;
    out.doFlipY = stampSymmetricScatter(brushIndex) ? 1 : 0;
    out.baseColor = {float(baseColour.redF()), float(baseColour.greenF()),
                     float(baseColour.blueF()), float(baseColour.alphaF())};
    const auto leaves = stampLeafLayout(brushIndex);
    // A brush without a layout gets one leaf at the centre, unrotated and with scales and alpha of
    // 1.
    if (leaves.empty()) {
        out.leafData[0] = 0.0f;
        out.leafData[1] = 0.0f;
        out.leafData[2] = 0.0f;
        out.leafData[3] = 1.0f;
        out.leafData[4] = 1.0f;
        out.leafData[5] = 1.0f;
        return;
    }
    // Copies no more leaves than both the clamped count and the layout allow; each takes six
    // floats, in the order generateStampDabs reads them.
    const std::size_t count = std::min<std::size_t>(std::size_t(out.leafCount), leaves.size());
    for (std::size_t i = 0; i < count; ++i) {
        const StampLeaf& leaf = leaves[i];
        float* d = out.leafData.data() + i * 6;
        d[0] = leaf.x;
        d[1] = leaf.y;
        d[2] = leaf.angleDeg;
        d[3] = leaf.scaleX;
        d[4] = leaf.scaleY;
        d[5] = leaf.alpha;
    }
}

} // namespace

void dabStyleForBrush(int brushIndex, int figId, const QColor& baseColour, DabStyle& out) {
    fillBrushDefaults(brushIndex, figId, baseColour, out);
    out.buildPalette(baseColour);
}

void toDabStyle(const StrokeBrushSettings& brush, int figId, const QColor& baseColour,
                DabStyle& out) {
    // Fills in the brush defaults first, because leaf layout, variant count, flips and scatter
    // symmetry aren't set again below. The stroke's effective values then replace the rest.
    fillBrushDefaults(brush.brushIndex, figId, baseColour, out);
    out.spacing = float(effectiveSpacing(brush));
    out.angOffset = float(effectiveAngleOffset(brush));
    out.sizeMul = float(effectiveSizeMultiplier(brush));
    out.angJitter = float(effectiveAngleJitter(brush));
    out.sclJitter = float(effectiveScaleJitter(brush));
    out.scatterAmt = float(effectiveScatterAmount(brush));
    out.countPerStep = std::max(1, int(effectiveCountPerStep(brush)));
    out.orientMode = effectiveOrientationMode(brush);
    out.hueJitter = float(effectiveHueJitter(brush));
    out.lightnessJitter = float(effectiveLightnessJitter(brush));
    out.saturationJitter = float(effectiveSaturationJitter(brush));
    out.alphaJitter = float(effectiveAlphaJitter(brush));
    out.aspectRatio = float(effectiveAspectRatio(brush));
    out.endFade = float(effectiveEndFade(brush));
    out.buildPalette(baseColour);
}

void generateStampDabs(const std::vector<Dab>& dabs, const DabStyle& style,
                       std::vector<StampInstance>& out) {
    out.clear();
    const auto rand = [&style](int i, std::uint32_t salt) {
        return stampRandArc(i, style.figId, style.brushIndex, salt, style.stampRngSeed);
    };
    const int variants = std::max(1, style.shapeVariantCount);
    for (const Dab& dab : dabs) {
        // Draws keyed by si are shared by all dabs of a step, so they get the same scatter, angle
        // and size. Draws keyed by ui differ for each dab.
        const int si = int(dab.stampIndex);
        const int ui = int(dab.subIdx);
        const double d = dab.tipDiameter;
        const double a = dab.tangentDeg;

        int variant = 0;
        if (variants > 1)
            variant = int(rand(ui, 0x5CA7E701u) * variants) % variants;

        double cx = dab.x;
        double cy = dab.y;
        if (style.scatterAmt > 0.0f) {
            // One-sided scatter draws from [0, 1) and moves only toward tangent + 90 degrees; the
            // symmetric form maps this to [-1, 1) and uses both sides. A draw of 0.75 with amount
            // 0.4 and width 20 then moves the dab by 4.
            double r = rand(si, 0x5CA77E41u);
            if (style.scatterSym)
                r = 2.0 * r - 1.0;
            const double offset = r * style.scatterAmt * d;
            const double b = (a + 90.0) * kDegToRad;
            cx += std::cos(b) * offset;
            cy -= std::sin(b) * offset;
        }

        const double extraAngle = (2.0 * rand(si, 0xA1B2C3u) - 1.0) * style.angJitter;
        // Centres the variation on 1: a jitter of 0.4 gives factors from 0.8 up to 1.2.
        const double scale = 1.0 - 0.5 * style.sclJitter + rand(si, 0xD4E5F6u) * style.sclJitter;
        const double size = d * scale * style.sizeMul;
        const double alphaScale = std::max(0.0, 1.0 - style.alphaJitter * rand(si, 0x2B3C4D5Eu));

        // Mode 1 follows the stroke direction with random variation, mode 2 follows it exactly,
        // and other values ignore the direction.
        double stampAngle = extraAngle + style.angOffset;
        if (style.orientMode == 1)
            stampAngle = a + extraAngle + style.angOffset;
        else if (style.orientMode == 2)
            stampAngle = a + style.angOffset;

        // The draw is skipped when flipping is off. That disturbs nothing else, since each draw is
        // its own hash and not the next item of a sequence.
        const bool flipX = style.doFlipX && rand(si, 0x6A09E667u) < 0.5;
        const bool flipY = style.doFlipY && rand(si, 0x9E3779B9u) < 0.5;
        const double fade = smoothFade(dab.arcFrac, style.endFade);

        // Dabs of one step would otherwise lie exactly on top of each other; each is moved by up
        // to 15% of the width along x and y.
        if (style.countPerStep > 1) {
            cx += (2.0 * rand(ui, 0xAA11BB22u) - 1.0) * 0.15 * d;
            cy += (2.0 * rand(ui, 0xCC33DD44u) - 1.0) * 0.15 * d;
        }

        // Reused for every leaf of the dab, so flips and variant are set once while the loop below
        // rewrites the other fields.
        StampInstance instance;
        instance.flipX = flipX ? 1 : 0;
        instance.flipY = flipY ? 1 : 0;
        instance.variant = std::uint8_t(variant);
        if (style.leafCount <= 1) {
            const auto colour =
                style.paletteColor(rand(ui, 0xC7D8E9u), rand(ui, 0xF0E1D2u), rand(ui, 0x1A2B3C4Du));
            instance.x = cx;
            instance.y = cy;
            instance.size = float(size);
            instance.quadScaleX = style.aspectRatio;
            instance.quadScaleY = 1.0f;
            instance.rotation = float(stampAngle);
            instance.red = colour[0];
            instance.green = colour[1];
            instance.blue = colour[2];
            instance.alpha = float(colour[3] * alphaScale * fade);
            out.push_back(instance);
            continue;
        }
        const float angle = float(stampAngle * kDegToRad);
        const float cosA = std::cos(angle);
        const float sinA = std::sin(angle);
        const int leaves = std::min(style.leafCount, kMaxStampLeaves);
        for (int i = 0; i < leaves; ++i) {
            const float* leaf = style.leafData.data() + std::size_t(i) * 6;
            // Gives each leaf of each dab its own number: dab 3 with 20 leaves has 65 for leaf 5.
            // Neighbouring dabs therefore don't repeat each other's leaf colours.
            const int q = ui * leaves + i;
            const std::uint32_t s0 = 0xBEEF0000u + std::uint32_t(i) * 0x9E37u;
            const auto colour =
                style.paletteColor(rand(q, s0), rand(q, s0 ^ 0xFF13u), rand(q, s0 ^ 0x44A2u));
            // Turns the leaf's offset with the stamp and scales it by the stamp size. An offset of
            // (0.1, 0) at 90 degrees and size 50 moves the leaf by 5 along y.
            instance.x = cx + (leaf[0] * cosA - leaf[1] * sinA) * size;
            instance.y = cy + (leaf[0] * sinA + leaf[1] * cosA) * size;
            // Equals the leaf height in denseFoliageTip, where twice 11.52 on a 64 pixel tip is
            // 0.36, so both renderings have leaves of the same length.
            instance.size = float(0.36 * size * leaf[4]);
            instance.quadScaleX = 1.0f;
            instance.quadScaleY = 1.0f;
            instance.rotation = float(stampAngle + leaf[2]);
            instance.red = colour[0];
            instance.green = colour[1];
            instance.blue = colour[2];
            instance.alpha = float(colour[3] * leaf[5] * fade);
            out.push_back(instance);
        }
    }
}

// Prepares a stroke for stamping: it resolves the style and places the dabs but creates no stamps.
// generateStampDabs can then be run on dabs and dabStyle.
void InkStrokeMesh::buildDabs(const std::vector<SampleChain>& chains,
                              const StrokeBrushSettings& brush, int seedId, const QColor& colour,
                              int wobbleSeed) {
    vertices.clear();
    dabs.clear();
    built = false;
    toDabStyle(brush, seedId, colour, dabStyle);
    // Has to follow toDabStyle, which resets the seed to 0.
    dabStyle.stampRngSeed = wobbleSeed;
    // Set whether or not any chain yields dabs, so an empty stroke also counts as built.
    built = true;
    placeDabsAlongChains(dabs, chains, brush);
}
