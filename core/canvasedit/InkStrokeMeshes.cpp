// The dab mesh of a stroke being drawn, built as the committed stroke's will be.
#include "core/canvasedit/InkStrokeMeshes.h"

#include "brushes/BrushIdKinds.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/SampleChains.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokeOutlines.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/StrokeBrushSettings.h"

bool buildLiveStrokeDabMesh(InkStrokeMesh& mesh, const std::vector<QPointF>& points,
                            const std::vector<double>& pressures, double thickness,
                            double widthScale, const StrokeBrushSettings& brush,
                            const QColor& colour, int seedId, int wobbleSeed,
                            const std::optional<WobbleKey>& chainWobble) {
    mesh = InkStrokeMesh();
    if (points.size() < 2 || !isStampBrushId(brush.brushIndex))
        return false;
    DrawingStroke stroke = drawingStrokeFromPolyline(points, pressures);
    stroke.setThickness(thickness);
    stroke.setBrushSettings(brush);
    Figure figure;
    figure.id = seedId;
    figure.scale = 1;
    figure.thickness = thickness;
    figure.brush = brush;
    figure.drawingStrokeSmoothing = 0;
    DrawingRenderOptions options;
    options.widthScale = widthScale;
    options.minWidthEnabled = true;
    options.minWidth = 0.5;
    // The wobble moves every sample on its own: only then do the samples
    // between a polyline's points count.
    options.fastStraight = !chainWobble;
    std::vector<SampleChain> chains(1);
    SampleChain& chain = chains.front();
    chain = drawingStrokeRenderGeometry(figure, stroke, 0, nullptr, nullptr, options);
    if (chain.size() <= 1)
        return false;
    if (chainWobble)
        wobbleSampleChain(chain, *chainWobble, 0);
    // The chain of a long stroke is large: it is handed over, not copied.
    mesh.buildDabs(chains, brush, seedId, colour, wobbleSeed);
    mesh.hasDabs = !mesh.dabs.empty();
    return mesh.hasDabs;
}
