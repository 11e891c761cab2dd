// Building a figure's cached shapes, with the services the builder of
// geometry/ asks for handed over from the hub.
#include "core/Hub.h"

#include "core/HubFigureBuild.h"
#include "core/SceneNotices.h"
#include "core/canvasedit/FigureUnionPath.h"
#include "core/figures/SelectionService.h"
#include "geometry/Utilities.h"
#include "model/Frame.h"

FigureBuildServices figureBuildServices(Hub& hub) {
    FigureBuildServices services;
    services.utilities = hub.utilities;
    services.selectedSegmentId = hub.selection().selectedSegment;
    // A figure's stamp meshes live in the canvas's stamp layouts.
    services.invalidateMeshCache = [](int, int id) { tellSceneChange({SceneChange::Stamps, id}); };
    services.bakeSegmentOutline = [&hub](Figure& figure, Segment& segment) {
        bakeSegmentOutline(figure, segment,
                           hub.utilities ? *hub.utilities : Utilities::instance());
    };
    services.buildFigureUnionPath = [&hub](Frame& target, int layer, int id) {
        hub.buildFigureUnionPath(target, layer, id);
    };
    return services;
}

void Hub::buildFigure(Frame& frame, int layerIndex, int figureId, bool belowSelection) {
    ::buildFigure(frame, layerIndex, figureId, belowSelection, figureBuildServices(*this));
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
