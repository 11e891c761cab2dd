#include "core/Director.h"

#include "core/FigureBuild.h"

void Director::buildFigure(Frame& frame, int layerIndex, int figureId, bool belowSelection) {
    FigureBuildServices services;
    services.utilities = utilities;
    services.selectedSegmentId = selectedSegment;
    ::buildFigure(frame, layerIndex, figureId, belowSelection, services);
}
