#include "core/Hub.h"

#include "core/FigureBuild.h"
#include "core/SceneNotices.h"
#include "core/canvasedit/FigureUnionPath.h"
#include "core/figures/SelectionService.h"
#include "geometry/Utilities.h"
#include "model/Frame.h"

void Hub::buildFigure(Frame& frame, int layerIndex, int figureId, bool belowSelection) {
    FigureBuildServices services;
    services.utilities = utilities;
    services.selectedSegmentId = selection().selectedSegment;
    // A figure's stamp meshes live in the canvas's stamp layouts.
    services.invalidateMeshCache = [](int, int id) { tellSceneChange({SceneChange::Stamps, id}); };
    services.bakeSegmentOutline = [this](Figure& figure, Segment& segment) {
        bakeSegmentOutline(figure, segment, utilities ? *utilities : Utilities::instance());
    };
    services.buildFigureUnionPath = [this](Frame& target, int layer, int id) {
        buildFigureUnionPath(target, layer, id);
    };
    ::buildFigure(frame, layerIndex, figureId, belowSelection, services);
}

void Hub::buildFigureUnionPath(Frame& frame, int layerIndex, int figureId) {
    Q_UNUSED(layerIndex);
    Figure* figure = frame.findFigure(figureId);
    if (!figure || !figure->filled)
        return;
    // Polyfills keep their own geometry until the fill editing builds them.
    figure->fillUnionPath = figureFillPath(*figure, utilities ? *utilities : Utilities::instance());
    figure->fillUnionPathStale = false;
}
