#pragma once

#include "brushes/ProceduralBrushImages.h"

#include <cstdint>
#include <span>

// Per-brush defaults of the brush settings, tuned per built-in stamp; every
// other index (textures, stroke brushes, pack, user and project stamps) takes
// the general default. Units and meaning are those the dab renderer uses.

double defaultSpacing(int brushIndex);
double defaultAngleOffset(int brushIndex);
double defaultSizeMultiplier(int brushIndex);
double defaultScatterAmount(int brushIndex);
double defaultAngleJitter(int brushIndex);
double defaultScaleJitter(int brushIndex);
std::int32_t defaultCountPerStep(int brushIndex);
std::int32_t defaultOrientationMode(int brushIndex);
double defaultHueJitter(int brushIndex);
double defaultLightnessJitter(int brushIndex);
double defaultSaturationJitter(int brushIndex);
double defaultAlphaJitter(int brushIndex);
double defaultAspectRatio(int brushIndex);
double defaultEndFade(int brushIndex);

// The tip the GPU stamp renderer samples ("Dense Foliage" draws "Foliage" leaves).
int stampTipSourceId(int brushIndex);
int stampLeafCount(int brushIndex);
// Leaf billboards of a dab; empty for brushes without a leaf layout.
std::span<const StampLeaf> stampLeafLayout(int brushIndex);
bool stampRandomFlipX(int brushIndex);
bool stampSymmetricScatter(int brushIndex);
bool stampPreviewFollowsPath(int brushIndex);
