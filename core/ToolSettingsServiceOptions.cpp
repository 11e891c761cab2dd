// The options bar's tool settings as they change (thickness, precision,
// smoothing, pressure, eraser, snapping, bucket, shape and pen options), each
// kept and written to the settings.
#include "core/Director.h"

#include "core/DirectorWindow.h"
#include "core/SceneNotices.h"
#include "core/Tool.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The slot of the options the drawing tools share: the blob and the pencil
// keep their own, every other tool the draw tool's.
int drawingOptionSlot(int tool) {
    return tool == ToolId::Blob ? BlobSlot : tool == ToolId::Pencil ? PencilSlot : DrawSlot;
}

void refreshBrushCursor() {
    tellSceneChange({SceneChange::BrushCursor, -1});
}

// A slider value brought to a whole number; a value that is not finite
// counts as the lowest one.
int wholeValue(double value, bool round) {
    if (!std::isfinite(value))
        return std::numeric_limits<int>::min();
    const double whole = round ? std::round(value) : std::trunc(value);
    return int(std::clamp(whole, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// Writes one option key unless a slider is still being dragged.
void persistOption(Hub& hub, const char* key, const QVariant& value, bool dragging) {
    if (dragging || !hub.mainWindow)
        return;
    SettingsStore& store = hub.mainWindow->settings();
    store.setSettingValue(QString::fromLatin1(key), value);
    store.syncSettings();
}

} // namespace

void ToolSettingsService::topBarThicknessChanged(double value, bool dragging) {
    const int tool = m_hub.tools().activeTool;
    value = finiteOr(value, 0.0);
    switch (tool) {
    case ToolId::Eraser:
        eraserThickness = value;
        persistOption(m_hub, "draw/eraserthickness", value, dragging);
        break;
    case ToolId::Sculpt:
        sculptThickness = std::clamp(value, 0.0, 1500.0);
        persistOption(m_hub, "draw/sculptthickness", sculptThickness, dragging);
        break;
    case ToolId::Width:
        widthThickness = std::clamp(value, 0.0, 1500.0);
        persistOption(m_hub, "draw/widththickness", widthThickness, dragging);
        break;
    default: {
        const int slot = toolColorSlotIndex(tool);
        toolColorSlot(slot).thickness =
            tool == ToolId::Blob ? std::clamp(value, 0.0, 300.0) : value;
        if (!dragging)
            persistToolSettings(slot, false);
    }
    }
    refreshBrushCursor();
}

void ToolSettingsService::topBarPrecisionChanged(double value, bool dragging) {
    const int tool = m_hub.tools().activeTool;
    value = finiteOr(value, 1.0);
    const int slot = drawingOptionSlot(tool);
    toolColorSlot(slot).precision = tool == ToolId::Blob     ? value
                                    : tool == ToolId::Pencil ? std::clamp(value, 1.0, 20.0)
                                                             : std::clamp(value, 1.0, 40.0);
    if (!dragging)
        persistToolSettings(slot, true);
}

void ToolSettingsService::topBarStrokeSmoothingChanged(double value, bool dragging) {
    const double smoothing = std::clamp(finiteOr(value, 0.0), 0.0, 100.0);
    switch (m_hub.tools().activeTool) {
    case ToolId::Sculpt:
        sculptStrength = smoothing;
        persistOption(m_hub, "draw/sculptstrength", smoothing, dragging);
        return;
    case ToolId::Width:
        widthStrength = smoothing;
        persistOption(m_hub, "draw/widthstrength", smoothing, dragging);
        return;
    default: {
        const int slot = drawingOptionSlot(m_hub.tools().activeTool);
        toolColorSlot(slot).strokeSmoothing = smoothing;
        if (!dragging)
            persistToolSettings(slot, true);
    }
    }
}

void ToolSettingsService::topBarStabilizationChanged(double value, bool dragging) {
    const int slot = drawingOptionSlot(m_hub.tools().activeTool);
    toolColorSlot(slot).stabilization = std::clamp(wholeValue(value, false), 0, 100);
    if (!dragging)
        persistToolSettings(slot, true);
}

void ToolSettingsService::topBarStaticChanged(bool value) {
    const int slot = drawingOptionSlot(m_hub.tools().activeTool);
    toolColorSlot(slot).isStatic = value;
    persistToolSettings(slot, true);
}

void ToolSettingsService::topBarPressureChanged(bool value) {
    const int tool = m_hub.tools().activeTool;
    if (tool == ToolId::Eraser) {
        eraserPressure = value;
        persistOption(m_hub, "draw/eraserpressure", value, false);
        return;
    }
    const int slot = tool == ToolId::Blob ? BlobSlot : DrawSlot;
    toolColorSlot(slot).pressure = value;
    persistToolSettings(slot, true);
}

void ToolSettingsService::topBarDrawBehindChanged(bool value) {
    const int tool = m_hub.tools().activeTool;
    const int slot = tool == ToolId::Bucket ? BucketSlot : drawingOptionSlot(tool);
    toolColorSlot(slot).behind = value;
    persistToolSettings(slot, true);
}

void ToolSettingsService::topBarBrushTextureChanged(StrokeBrushSettings brush) {
    brush.brushIndex = std::max(brush.brushIndex, 0);
    setStrokeBrushPreset(brush);
    const int tool = m_hub.tools().activeTool;
    const int slot = toolColorSlotIndex(tool);
    // The fill and bucket tools draw no strokes of their own: the draw tool's brush.
    toolColorSlot(slot == PolyfillSlot || slot == BucketSlot ? DrawSlot : slot).brush = brush;
}

void ToolSettingsService::topBarEraserModeChanged(int mode) {
    if (m_hub.tools().activeTool == ToolId::Sculpt) {
        sculptMode = mode >= 0 && mode <= 3 ? mode : 0;
        persistOption(m_hub, "draw/sculptmode", sculptMode, false);
        return;
    }
    eraserMode = mode >= 0 && mode <= 5 ? mode : 5;
    persistOption(m_hub, "draw/erasermode", eraserMode, false);
}

void ToolSettingsService::topBarEraserStabilizationChanged(double value, bool dragging) {
    eraserStabilization = std::clamp(wholeValue(value, false), 0, 100);
    persistOption(m_hub, "draw/eraserstabilization", eraserStabilization, dragging);
}

void ToolSettingsService::topBarIkChainLengthChanged(double value, bool dragging) {
    ikChainLength = std::clamp(wholeValue(value, false), 2, 10);
    persistOption(m_hub, "ik/chainlength", ikChainLength, dragging);
}

void ToolSettingsService::topBarCharacterPlaceholderReachChanged(double value, bool dragging) {
    placeholderReach = std::clamp(wholeValue(value, true), 50, 500);
    persistOption(m_hub, "character/placeholderreach", placeholderReach, dragging);
    m_hub.redrawCanvas();
}

void ToolSettingsService::topBarDrawSnapChanged(bool value) {
    snapEnabled = value;
    persistOption(m_hub, "draw/snap", value, false);
    refreshBrushCursor();
}

void ToolSettingsService::topBarDrawSnapRadiusChanged(double value, bool dragging) {
    snapRadius = std::clamp(wholeValue(value, true), 2, 36);
    persistOption(m_hub, "draw/snapradius", snapRadius, dragging);
    refreshBrushCursor();
}

void ToolSettingsService::topBarBucketHoleChanged(bool value) {
    bucketHoles = value;
    persistOption(m_hub, "draw/bucketholes", value, false);
}

void ToolSettingsService::topBarBucketHairlinesChanged(bool value) {
    bucketHairlines = value;
    persistOption(m_hub, "draw/buckethairlines", value, false);
}

void ToolSettingsService::topBarBucketGapSizeChanged(double value, bool dragging) {
    bucketGapSize = std::clamp(finiteOr(value, 0.0), 0.0, 20.0);
    persistOption(m_hub, "draw/bucketgapsize", bucketGapSize, dragging);
}

void ToolSettingsService::topBarShapePointRoundingChanged(double value, bool dragging) {
    shapePointRounding = std::clamp(finiteOr(value, 100.0), 0.0, 100.0);
    persistOption(m_hub, "tools/shape/pointrounding", shapePointRounding, dragging);
    if (dragging)
        m_hub.redrawCanvas();
    else
        m_hub.redrawCanvasAndTimeline();
}

void ToolSettingsService::topBarShapeStarPointsChanged(double value, bool dragging) {
    starPoints = std::clamp(wholeValue(value, true), 3, 12);
    persistOption(m_hub, "tools/shape/starpoints", starPoints, dragging);
    if (dragging)
        m_hub.redrawCanvas();
    else
        m_hub.redrawCanvasAndTimeline();
}

void ToolSettingsService::topBarShapeStarIndentChanged(double value, bool dragging) {
    starIndent = std::clamp(finiteOr(value, 62.0), 0.0, 90.0);
    persistOption(m_hub, "tools/shape/starindent", starIndent, dragging);
    if (dragging)
        m_hub.redrawCanvas();
    else
        m_hub.redrawCanvasAndTimeline();
}

void ToolSettingsService::penAutoCurveToggled(bool value) {
    toolColorSlot(PenSlot).autocurve = value;
    persistToolSettings(PenSlot, true);
    if (Tool* pen = m_hub.tools().toolObject(ToolId::Pen))
        pen->optionsChanged();
}

void ToolSettingsService::penAutoCurveStrengthChanged(double value, bool) {
    // Written on every call: the pen path follows the slider as it moves.
    toolColorSlot(PenSlot).autocurveStrength = std::clamp(finiteOr(value, 50.0), 0.0, 100.0);
    persistToolSettings(PenSlot, true);
    if (Tool* pen = m_hub.tools().toolObject(ToolId::Pen))
        pen->optionsChanged();
}

void ToolSettingsService::topBarMoveDragModeChanged(int index) {
    m_hub.tools().moveDragMode = {index == 1, index == 2, index == 3};
    m_hub.updateTopBar();
}
