#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/FigureBuild.h"
#include "core/FigureFillPath.h"
#include "model/Frame.h"
#include "tools/Utilities.h"

namespace {

// The fill area of a filled figure of the frame, for the canvas to fill.
void buildFigureUnionPath(Frame& frame, int figureId, const Utilities& utilities) {
    const int index = frame.figureIndex(figureId);
    if (index < 0)
        return;
    Figure& figure = frame.figures[std::size_t(index)];
    if (!figure.filled)
        return;
    figure.fillUnionPath = figureHullFillPath(figure, utilities);
    figure.fillUnionPathStale = false;
}

} // namespace

void Director::buildFigure(Frame& frame, int layerIndex, int figureId, bool belowSelection) {
    FigureBuildServices services;
    services.utilities = utilities;
    services.selectedSegmentId = selectedSegment;
    // A figure's stamp meshes live in the canvas's stamp layouts.
    services.invalidateMeshCache = [this](int, int id) {
        if (viewer)
            viewer->invalidateStampCache(id);
    };
    services.buildFigureUnionPath = [this](Frame& target, int, int id) {
        buildFigureUnionPath(target, id, utilities ? *utilities : Utilities::instance());
    };
    ::buildFigure(frame, layerIndex, figureId, belowSelection, services);
}
