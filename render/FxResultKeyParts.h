#pragma once

#include "render/FigureFxResultCache.h"

#include <QSize>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <vector>

class Figure;

// What kept effect results, of figures and of layers, are keyed by: the
// pictures as drawn, the effects with their resolved colours, the view and
// targets the passes read, and the time when something drawn reads it.
namespace FxResultKeyParts {

// The view and targets the passes read, as the canvas has them.
struct View {
    QTransform transform;
    QSize composite;
    QSize main;
    QSize mainResolved;
    bool layerFxTarget = false;
    bool onionTarget = false;
    int pad = 0;
    double renderRatio = 1.0;
    double deviceRatio = 1.0;
    double clipScale = 1.0;
    bool highQuality = false;
    // What the passes' scale and angle read besides the transform.
    double zoom = 1.0;
    double cameraZoom = 1.0;
    double cameraRotation = 0.0;
    double viewRotation = 0.0;
    bool cameraFraming = false;
    bool playingSnapshot = false;
};

// The editing state drawn into the current layer's figures: the tool, the
// selection with its highlighted segment, the fill polygon being built.
struct EditState {
    int tool = 0;
    bool translucentFigures = false;
    int selectedSegment = -1;
    std::vector<int> selectedFigureIds;
    std::vector<int> fillPoints;
};

void addView(std::uint64_t& h, const View& view);
// The effects' switches and resolved colours; true when one reads the time.
bool addStack(std::uint64_t& h, const std::vector<FigureFx>& stack);
// The figure as drawn, with its own effects: its content key goes to
// `content`, the rest to the hash; true when its drawing or effects read the
// frame.
bool addFigure(std::uint64_t& h, QString& content, const QString& figureKey, Figure& figure);
void addEditState(std::uint64_t& h, const EditState& edit);
// The time, for results that read it.
void addTime(std::uint64_t& h, int frame, int fps);

} // namespace FxResultKeyParts

// The layer's kept result sits with the figures' under this figure id.
inline constexpr int keptLayerResultId = -2147483647 - 1;
