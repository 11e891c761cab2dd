// What the brush panel asks of the Director: the mark of a changed preset,
// brush textures and previews, which only the offscreen renderer of a canvas
// can draw.
#include "core/Director.h"

#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/SceneNotices.h"

void Director::markModified() {
    // A preset the strokes of the scene may be drawn with.
    Hub::markModified(sceneFramesChange());
}

void Director::invalidateBrushTexture(int brushIndex) {
    if (OffscreenRender* render = exports().offscreen())
        render->invalidateBrushTexture(brushIndex);
}

QPixmap Director::renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                                 const QColor& colour, const QSize& size) {
    // Without a canvas the panel paints its own preview.
    OffscreenRender* render = exports().offscreen();
    return render ? render->renderStrokeBrushPickerPreview(settings, colour, size) : QPixmap();
}

void Director::clearStampCache() {
    if (OffscreenRender* render = exports().offscreen())
        render->clearStampCache();
}
