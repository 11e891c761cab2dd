#pragma once

#include "render/FigureFxResultCache.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;
class Viewer;
class Figure;
struct LayerFxResolved;

// What kept effect results, of figures and of layers, are keyed by: the
// pictures as drawn, the effects with their resolved colours, the view and
// targets the passes read, and the time when something drawn reads it.
namespace FxResultKeyParts {

// Kept results serve only the canvas's own passes: exports, clips, thumbnails
// and offscreen renders draw through other targets and transforms.
bool canvasKeepsResults(Viewer& viewer, QPainter& painter);
// The view transform, target sizes, pixel ratios and quality.
void addView(std::uint64_t& h, Viewer& viewer, QPainter& painter);
// The effects' switches and resolved colours; true when one reads the time.
bool addStack(std::uint64_t& h, const std::vector<FigureFx>& stack);
// The figure as drawn, with its own effects: its content key goes to
// `content`, the rest to the hash; true when its drawing or effects read the
// frame. Without the edit state, only what the figure's own record draws.
bool addFigure(std::uint64_t& h, QString& content, Viewer& viewer, Figure& figure,
               bool withEditState = true);
// The editing state drawn into the current layer's figures: the tool, the
// selection with its highlighted segment, the fill polygon being built.
void addEditState(std::uint64_t& h, Viewer& viewer, int layerIndex);
// The time, for results that read it.
void addTime(std::uint64_t& h, const Viewer& viewer);

} // namespace FxResultKeyParts

// The layer's kept result sits with the figures' under this figure id.
inline constexpr int keptLayerResultId = -2147483647 - 1;

// The key of a layer's effect result at a frame, or none where the layer's
// picture is not kept (see canvasKeepsResults; also a live camera view or a
// selection preview drawn into it); `figures` gets the figures it is made of.
std::optional<FigureFxResultKey> layerFxResultKey(Viewer& viewer, QPainter& painter, int frame,
                                                  int layerIndex, const LayerFxResolved& state,
                                                  std::vector<Figure>& figures);
