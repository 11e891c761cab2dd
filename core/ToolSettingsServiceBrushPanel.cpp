// What the stroke brush panel asks of the program: the project's brush
// presets and the mark of a changed one, the user's brush library and
// stamps, and brush textures and previews, which only an offscreen renderer
// can draw.
#include "core/ToolSettingsService.h"

#include "core/CanvasView.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/SceneNotices.h"

ProjectBrushPresets* ToolSettingsService::projectBrushPresets() {
    return &m_hub.strokeBrushPresets;
}

void ToolSettingsService::markBrushPresetsModified() {
    // A preset the strokes of the scene may be drawn with.
    m_hub.markModified(sceneFramesChange());
}

BrushLibrary* ToolSettingsService::brushLibrary() {
    return &m_hub.strokeBrushLibrary;
}

UserStampStore* ToolSettingsService::userStampStore() {
    return &m_hub.userStamps;
}

void ToolSettingsService::invalidateBrushTexture(int brushIndex) {
    // Each renderer and each canvas keeps its own tips: every one drops the
    // stale one.
    for (OffscreenRender* render : OffscreenRender::all())
        render->invalidateBrushTexture(brushIndex);
    for (CanvasView* canvas : CanvasView::all())
        canvas->dropBrushTexture(brushIndex);
}

QPixmap ToolSettingsService::renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                                            const QColor& colour,
                                                            const QSize& size) {
    // Without a renderer the panel paints its own preview.
    OffscreenRender* render = m_hub.exports().offscreen();
    return render ? render->renderStrokeBrushPickerPreview(settings, colour, size) : QPixmap();
}

void ToolSettingsService::clearStampCache() {
    for (OffscreenRender* render : OffscreenRender::all())
        render->clearStampCache();
    for (CanvasView* canvas : CanvasView::all())
        canvas->dropStampLayouts();
}
