// The canvas-input service and the polyfill editor, menus and bucket it owns.
#include "core/canvasedit/CanvasInputService.h"

#include "core/Hub.h"

CanvasInputService::CanvasInputService(Hub& hub)
    : HubService(hub)
    , m_polyfills(hub)
    , m_menus(hub)
    , m_bucket(hub) {}

CanvasInputService::~CanvasInputService() = default;

void CanvasInputService::clearSceneState() {
    // The flag and the corners go together, so corners placed in the old scene cannot carry over
    // into the next polyfill.
    m_polyfills.buildingPolyfill = false;
    m_polyfills.fillPoints.clear();
    multiStrokeSession = MultiStrokeBuildSession();
    clearDrawingStrokeEditTarget();
    clearDrawingStrokeEditAnchor();
    // A stroke index means something only within its segment, so both return to -1 together.
    activeDrawingStrokeSegment = -1;
    activeDrawingStrokeIndex = -1;
    inkStrokePreview = InkMesh();
    clearInkPlacementSources();
}
