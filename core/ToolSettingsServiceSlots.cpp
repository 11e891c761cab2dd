// The tools' colour slots and drawing settings: which slot a tool paints
// with, loading and saving them, the colour and fill changes of the colour
// bar, and the folders the file dialogs start in.
#include "core/Director.h"

#include "brushes/BrushCatalogue.h"
#include "color/SwatchIcon.h"
#include "core/DirectorWindow.h"
#include "core/ToolOptionsView.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/FrameService.h"
#include "io/StartFolders.h"
#include "model/ColorPalette.h"
#include "settings/SettingsStore.h"
#include "settings/StoredSettings.h"


#include <algorithm>

namespace {

void copyDrawingSettings(ToolColorSlot& target, const ToolColorSlot& source) {
    target.precision = source.precision;
    target.strokeSmoothing = source.strokeSmoothing;
    target.stabilization = source.stabilization;
    target.brush = source.brush;
    target.isStatic = source.isStatic;
    target.pressure = source.pressure;
    target.behind = source.behind;
    target.option = source.option;
    target.autocurve = source.autocurve;
    target.autocurveStrength = source.autocurveStrength;
}

} // namespace

QString toolSettingsPrefix(int slot) {
    switch (slot) {
    case PencilSlot:
        return QStringLiteral("tools/pencil/");
    case BlobSlot:
        return QStringLiteral("tools/blob/");
    case SegmentSlot:
        return QStringLiteral("tools/segment/");
    case PolyfillSlot:
        return QStringLiteral("tools/polyfill/");
    case BucketSlot:
        return QStringLiteral("tools/bucket/");
    case PenSlot:
        return QStringLiteral("tools/pen/");
    default:
        return QStringLiteral("tools/draw/");
    }
}

bool isDrawingToolId(int toolId) {
    return (toolId >= ToolId::Line && toolId <= ToolId::Text) ||
           (toolId >= ToolId::Bucket && toolId <= ToolId::Pen) || toolId == ToolId::Width;
}

int ToolSettingsService::toolColorSlotIndex(int toolId) {
    switch (toolId) {
    case ToolId::Pencil:
        return PencilSlot;
    case ToolId::Blob:
        return BlobSlot;
    case ToolId::Line:
    case ToolId::Circle:
    case ToolId::Shape:
        return SegmentSlot;
    case ToolId::Fill:
        return PolyfillSlot;
    case ToolId::Bucket:
        return BucketSlot;
    case ToolId::Pen:
        return PenSlot;
    default:
        return DrawSlot;
    }
}

const ToolColorSlot& ToolSettingsService::toolColorSlot(int index) const {
    return toolColorSlots[std::size_t(index >= 1 && index < toolColorSlotCount ? index : 0)];
}

ToolColorSlot& ToolSettingsService::toolColorSlot(int index) {
    return toolColorSlots[std::size_t(index >= 1 && index < toolColorSlotCount ? index : 0)];
}

const ToolColorSlot& ToolSettingsService::activeToolColorSlot() const {
    return toolColorSlot(toolColorSlotIndex(m_hub.tools().activeTool));
}

void ToolSettingsService::loadToolSlots() {
    if (!m_hub.mainWindow)
        return;
    const SettingsStore& store = m_hub.mainWindow->settings();

    ToolColorSlot baseColor;
    if (store.hasSetting(QStringLiteral("draw/thickness"))) {
        const double thickness =
            storedDouble(store, QStringLiteral("draw/thickness")).value_or(0.0);
        baseColor.thickness = thickness > 0.0 ? thickness : 10.0;
    }
    ToolColorSlot baseDrawing;
    const double precision = storedDouble(store, QStringLiteral("draw/precision")).value_or(40.0);
    baseDrawing.precision = precision > 0.0 ? precision : 40.0;
    const double smoothing =
        storedDouble(store, QStringLiteral("draw/strokesmoothing")).value_or(0.0);
    baseDrawing.strokeSmoothing = within(smoothing, 0.0, 100.0) ? smoothing : 0.0;
    const int stabilization = storedInt(store, QStringLiteral("draw/stabilization")).value_or(20);
    baseDrawing.stabilization = within(stabilization, 0, 100) ? stabilization : 20;

    ToolColorSlot& draw = toolColorSlots[DrawSlot];
    loadToolColorSlot(m_hub.frames().settingsStore(), DrawSlot, draw, baseColor);
    loadToolDrawingSettings(m_hub.frames().settingsStore(), DrawSlot, draw, baseDrawing);
    draw.strokeSmoothing = 0.0;

    ToolColorSlot pencilBase = draw;
    pencilBase.precision = 8.0;
    pencilBase.pressure = false;
    ToolColorSlot& pencil = toolColorSlots[PencilSlot];
    loadToolColorSlot(m_hub.frames().settingsStore(), PencilSlot, pencil, pencilBase);
    loadToolDrawingSettings(m_hub.frames().settingsStore(), PencilSlot, pencil, pencilBase);
    pencil.precision = std::min(pencil.precision, 20.0);

    ToolColorSlot& blob = toolColorSlots[BlobSlot];
    loadToolColorSlot(m_hub.frames().settingsStore(), BlobSlot, blob, baseColor);
    loadToolDrawingSettings(m_hub.frames().settingsStore(), BlobSlot, blob, draw);
    blob.filled = true;
    blob.thickness = std::min(blob.thickness, 300.0);

    for (const int slot : {int(SegmentSlot), int(BucketSlot), int(PenSlot)}) {
        loadToolColorSlot(m_hub.frames().settingsStore(), slot, toolColorSlots[std::size_t(slot)],
                          baseColor);
        loadToolDrawingSettings(m_hub.frames().settingsStore(), slot,
                                toolColorSlots[std::size_t(slot)], draw);
    }

    ToolColorSlot polyfillBase;
    polyfillBase.fill.paint = GradientData::fromColor(polyfillColor);
    polyfillBase.fill.paintMode = FillPaintData::FirstColor;
    ToolColorSlot& polyfill = toolColorSlots[PolyfillSlot];
    loadToolColorSlot(m_hub.frames().settingsStore(), PolyfillSlot, polyfill, polyfillBase);
    polyfillColor = polyfill.fill.paint.firstColor();
}

void ToolSettingsService::loadToolColorSlot(const SettingsStore* store, int slot,
                                            ToolColorSlot& target, const ToolColorSlot& fallback) {
    target.thickness = fallback.thickness;
    target.filled = fallback.filled;
    target.color = fallback.color;
    target.fill = fallback.fill;
    if (!store)
        return;
    target.thickness = storedDouble(*store, toolSettingsPrefix(slot) + QStringLiteral("thickness"))
                           .value_or(target.thickness);
    if (!(target.thickness > 0.0))
        target.thickness = 10.0;
    if (!target.color.isValid())
        target.color = Qt::black;
    if (!target.fill.paint.firstColor().isValid()) {
        target.fill.paint = GradientData::fromColor(Qt::black);
        target.fill.paintMode = FillPaintData::FirstColor;
    }
}

void ToolSettingsService::loadToolDrawingSettings(const SettingsStore* store, int slot,
                                                  ToolColorSlot& target,
                                                  const ToolColorSlot& fallback) {
    if (!store) {
        copyDrawingSettings(target, fallback);
        return;
    }
    const QString prefix = toolSettingsPrefix(slot);
    const double precision =
        storedDouble(*store, prefix + QStringLiteral("precision")).value_or(fallback.precision);
    target.precision = precision > 0.0 ? precision : 40.0;
    const double smoothing = storedDouble(*store, prefix + QStringLiteral("strokesmoothing"))
                                 .value_or(fallback.strokeSmoothing);
    target.strokeSmoothing = within(smoothing, 0.0, 100.0) ? smoothing : 0.0;
    const int stabilization = storedInt(*store, prefix + QStringLiteral("stabilization"))
                                  .value_or(fallback.stabilization);
    target.stabilization = within(stabilization, 0, 100) ? stabilization : 20;
    target.isStatic =
        storedBool(*store, prefix + QStringLiteral("static")).value_or(fallback.isStatic);
    target.pressure =
        storedBool(*store, prefix + QStringLiteral("pressure")).value_or(fallback.pressure);
    target.behind = storedBool(*store, prefix + QStringLiteral("behind")).value_or(fallback.behind);
    target.brush.brushIndex = std::max(fallback.brush.brushIndex, 0);
    if (slot == PenSlot) {
        target.autocurve =
            storedBool(*store, prefix + QStringLiteral("autocurve")).value_or(fallback.autocurve);
        target.autocurveStrength =
            std::clamp(storedDouble(*store, prefix + QStringLiteral("autocurvestrength"))
                           .value_or(fallback.autocurveStrength),
                       0.0, 100.0);
    }
}

void ToolSettingsService::persistToolSettings(int slot, bool includeDrawingSettings) {
    if (!m_hub.mainWindow)
        return;
    const ToolColorSlot& values = toolColorSlot(slot);
    const QString prefix = toolSettingsPrefix(slot);
    const auto write = [this, &prefix](const char* key, const QVariant& value) {
        m_hub.mainWindow->settings().setSettingValue(prefix + QLatin1String(key), value);
    };
    write("thickness", values.thickness);
    write("filled", values.filled);
    if (includeDrawingSettings) {
        write("precision", values.precision);
        write("strokesmoothing", values.strokeSmoothing);
        write("stabilization", values.stabilization);
        write("static", values.isStatic);
        write("pressure", values.pressure);
        write("behind", values.behind);
        if (slot == PenSlot) {
            write("autocurve", values.autocurve);
            write("autocurvestrength", values.autocurveStrength);
        }
    }
    m_hub.mainWindow->settings().syncSettings();
}

double ToolSettingsService::getToolThickness() const {
    return activeToolColorSlot().thickness;
}

QColor ToolSettingsService::getToolColor() const {
    return activeToolColorSlot().color;
}

FillPaintData ToolSettingsService::getToolFillPaint() const {
    FillPaintData fill = activeToolColorSlot().fill;
    fill.normalizeMode();
    return fill;
}

double ToolSettingsService::getToolPrecision() const {
    if (m_hub.tools().activeTool == ToolId::Blob)
        return toolColorSlots[BlobSlot].precision;
    if (m_hub.tools().activeTool == ToolId::Pencil)
        return toolColorSlots[PencilSlot].precision;
    return toolColorSlots[DrawSlot].precision;
}

int ToolSettingsService::getToolStabilization() const {
    if (m_hub.tools().activeTool == ToolId::Blob)
        return toolColorSlots[BlobSlot].stabilization;
    if (m_hub.tools().activeTool == ToolId::Pencil)
        return 0;
    return toolColorSlots[DrawSlot].stabilization;
}

bool ToolSettingsService::getToolPressureEnabled() const {
    switch (m_hub.tools().activeTool) {
    case ToolId::Eraser:
        return eraserPressure;
    case ToolId::Blob:
        return toolColorSlots[BlobSlot].pressure;
    case ToolId::Pencil:
        return false;
    default:
        return toolColorSlots[DrawSlot].pressure;
    }
}

void ToolSettingsService::setStabilizationType(int type) {
    stringStabilization = type == 1;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("draw/stabilizationtype"),
                                                      stringStabilization ? 1 : 0);
}

void ToolSettingsService::updateBrowseFolder(const QString& folder) {
    lastBrowseFolder = folder;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingString(
            QStringLiteral("director/lastbrowsefolder"), folder);
}

QString ToolSettingsService::browseStartFolder() const {
    return startFolder(lastBrowseFolder, StartFolderUse::Documents);
}

void ToolSettingsService::updateExportFolder(const QString& folder) {
    lastExportFolder = folder;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingString(
            QStringLiteral("director/lastexportfolder"), folder);
}

void ToolSettingsService::updateSaveFolder(const QString& folder) {
    lastSaveFolder = folder;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingString(QStringLiteral("director/lastsavefolder"),
                                                         folder);
}

void ToolSettingsService::applyPickedColor(const QColor& color) {
    if (!color.isValid())
        return;
    switch (m_hub.tools().activeTool) {
    case ToolId::Draw:
    case ToolId::Shape:
    case ToolId::Pen: {
        QColor picked = color;
        const QColor current = activeToolColorSlot().color;
        if (current.isValid())
            picked.setAlpha(current.alpha());
        emit m_hub.asDirector().drawColorChanged(picked);
        return;
    }
    case ToolId::Fill: {
        if (m_hub.selection().selectedPolyfill < 0 || m_hub.selection().selectedFigureIds.empty()) {
            toolFillLinks[PolyfillSlot].unlink();
            ToolColorSlot& slot = toolColorSlots[PolyfillSlot];
            slot.fill = applyPickedColorToPaint(color, slot.fill);
            slot.fill.paint.normalize();
            slot.fill.normalizeMode();
            polyfillColor = slot.fill.paint.firstColor();
            persistToolSettings(PolyfillSlot, false);
            if (ToolOptionsView* bar = ToolOptionsView::current())
                bar->setColorButtonSwatch(slot.fill.paint, false);
            return;
        }
        GradientData paint = m_hub.canvasInput().polyfills().selectedPolyfillColor();
        QColor picked = color;
        if (paint.firstColor().isValid())
            picked.setAlpha(paint.firstColor().alpha());
        paint.setColor(picked);
        emit m_hub.asDirector().polyfillGradientChanged(paint);
        return;
    }
    case ToolId::Bucket:
    case ToolId::Blob:
        emit m_hub.asDirector().drawFillPaintChanged(
            applyPickedColorToPaint(color, getToolFillPaint()));
        if (ToolOptionsView* bar = ToolOptionsView::current())
            bar->refreshColorSwatches();
        return;
    default:
        return;
    }
}

namespace {

int activeSlotIndex(const Hub& hub) {
    return ToolSettingsService::toolColorSlotIndex(hub.tools().activeTool);
}

} // namespace

void ToolSettingsService::drawColorChanged(QColor value) {
    const int slot = activeSlotIndex(m_hub);
    toolColorSlot(slot).color = value;
    toolStrokeLinks[std::size_t(slot)].unlink();
    persistToolSettings(slot, false);
    if (ToolOptionsView* bar = ToolOptionsView::current())
        bar->showStrokeColorSwatch(value);
}

void ToolSettingsService::drawFillColorChanged(QColor value) {
    const int slot = activeSlotIndex(m_hub);
    toolColorSlot(slot).fill.paint = GradientData::fromColor(value);
    toolColorSlot(slot).fill.paintMode = FillPaintData::FirstColor;
    persistToolSettings(slot, false);
}

void ToolSettingsService::drawFillGradientChanged(GradientData gradient) {
    const int slot = activeSlotIndex(m_hub);
    gradient.normalize();
    toolColorSlot(slot).fill.paint = std::move(gradient);
    toolColorSlot(slot).fill.paintMode = FillPaintData::Gradient;
    persistToolSettings(slot, false);
}

void ToolSettingsService::drawFillPaintChanged(FillPaintData paint) {
    const int slot = activeSlotIndex(m_hub);
    paint.paint.normalize();
    paint.normalizeMode();
    toolColorSlot(slot).fill = paint;
    toolFillLinks[std::size_t(slot)].unlink();
    persistToolSettings(slot, false);
    if (ToolOptionsView* bar = ToolOptionsView::current())
        bar->showFillPaintSwatch(paint, false);
}

void ToolSettingsService::drawFillToggled(bool value) {
    const int slot = activeSlotIndex(m_hub);
    toolColorSlot(slot).filled = value;
    persistToolSettings(slot, false);
}

GradientData ToolSettingsService::toolStrokePaint(int slot) const {
    const std::size_t index = std::size_t(&toolColorSlot(slot) - toolColorSlots.data());
    return resolveLinkedPaint(toolStrokeLinks[index],
                              GradientData::fromColor(toolColorSlots[index].color));
}

FillPaintData ToolSettingsService::toolFillPaint(int slot) const {
    const std::size_t index = std::size_t(&toolColorSlot(slot) - toolColorSlots.data());
    FillPaintData paint = toolColorSlots[index].fill;
    paint.paint = resolveLinkedPaint(toolFillLinks[index], paint.paint);
    return paint;
}

FillPaintData ToolSettingsService::currentToolFillPaint() const {
    return toolFillPaint(activeSlotIndex(m_hub));
}

SwatchLink ToolSettingsService::currentToolStrokeLink() const {
    if (!toolHasColorSlots(m_hub.tools().activeTool))
        return SwatchLink();
    return toolStrokeLinks[std::size_t(activeSlotIndex(m_hub))];
}

SwatchLink ToolSettingsService::currentToolFillLink() const {
    if (!toolHasColorSlots(m_hub.tools().activeTool))
        return SwatchLink();
    return toolFillLinks[std::size_t(activeSlotIndex(m_hub))];
}

void ToolSettingsService::topBarPolyfillColorChanged(QColor value) {
    if (!value.isValid())
        return;
    polyfillGradientChanged(GradientData::fromColor(value));
}

void ToolSettingsService::polyfillGradientChanged(GradientData gradient) {
    if (gradient.stops.empty())
        return;
    gradient.normalize();
    if (m_hub.tools().activeTool == ToolId::Fill && m_hub.selection().selectedPolyfill >= 0 &&
        !m_hub.selection().selectedFigureIds.empty()) {
        m_hub.styles().setPolyfillGradient(gradient);
        return;
    }
    ToolColorSlot& slot = toolColorSlots[PolyfillSlot];
    toolFillLinks[PolyfillSlot].unlink();
    slot.fill.paint = gradient;
    slot.fill.paintMode =
        gradient.isGradient() ? FillPaintData::Gradient : FillPaintData::FirstColor;
    polyfillColor = gradient.firstColor();
    persistToolSettings(PolyfillSlot, false);
    if (ToolOptionsView* bar = ToolOptionsView::current())
        bar->setColorButtonSwatch(gradient, false);
}
