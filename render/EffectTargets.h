#pragma once

#include <QSize>

// Roles of the effect framebuffer sets (on screen and export), as indices.
enum EffectTargetRole {
    ChainA = 0,
    ChainB,
    FullPing, // first pass of full-size separable blurs, which end in the chain's target
    FullGlow, // glow and bloom blurs; the drop-shadow spread
    FullAlpha,
    FullPong, // figure target while the group painter draws
    Half0,
    Half1,
    Half2,
    Half3,
    Quarter0,
    Quarter1,
    Quarter2,
    Quarter3,
    EffectTargetCount
};

// What the effect chains did since the counters were last reset: read by
// tests and diagnostics.
struct FxChainCounters {
    int effectPasses = 0;
    int spreadPasses = 0;
    int blurPasses = 0;
    // The last blur: its output size and the radius in its own pixels.
    QSize lastBlurSize;
    float lastBlurRadius = 0.0f;
    int sceneFxPasses = 0;
};
