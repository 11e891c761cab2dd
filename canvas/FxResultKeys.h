#pragma once

#include "render/FxResultKeyParts.h"

#include <optional>

class QPainter;
class QRect;
class Viewer;
struct LayerFxResolved;

// The canvas's side of the kept effect results' keys: what of its view,
// targets and editing state they depend on.

// Kept results serve only the canvas's own passes: exports, clips, thumbnails
// and offscreen renders draw through other targets and transforms.
bool canvasKeepsResults(Viewer& viewer, QPainter& painter);
// The view transform, target sizes, pixel ratios and quality.
FxResultKeyParts::View fxResultView(Viewer& viewer, QPainter& painter);
// The editing state drawn into the layer's figures; none but for the current layer.
std::optional<FxResultKeyParts::EditState> fxResultEditState(Viewer& viewer, int layerIndex);

// The key of a layer's effect result at a frame, or none where the layer's
// picture is not kept (see canvasKeepsResults; also a live camera view or a
// selection preview drawn into it); `reach` gets where the result can show.
std::optional<FigureFxResultKey> layerFxResultKey(Viewer& viewer, QPainter& painter, int frame,
                                                  int layerIndex, const LayerFxResolved& state,
                                                  QRect& reach);
