// The background under a frame's layers, on screen and in renders.
#include "render/SceneBackground.h"

#include "core/frames/SceneState.h"
#include "model/Image.h"

#include <QPainter>
#include <QPixmap>
#include <QRectF>

#include <algorithm>

// Leaves the scene untouched for a negative id, an id no image has, or an image with a null
// pixmap.
void drawBackgroundImage(QPainter& painter, const std::vector<Image>& images, int imageId,
                         int width, int height) {
    if (imageId < 0)
        return;
    const auto image = std::find_if(images.begin(), images.end(),
                                    [imageId](const Image& i) { return i.id == imageId; });
    if (image == images.end() || image->pixmap.isNull())
        return;
    const QPixmap& pixmap = image->pixmap;
    QRectF target(-(width / 2), -(height / 2), width, height);
    if (width >= 1 && height >= 1 && pixmap.width() > 0 && pixmap.height() > 0) {
        // The width follows from the scene height: a 1000 x 500 pixmap in a 1920 x 1080 scene
        // gives 1080 * 1000 / 500 = 2160, so it runs from -1080 to 1080 and reaches 120 past each
        // side.
        const double w = double(height) * pixmap.width() / pixmap.height();
        target = QRectF(-w / 2, -height / 2.0, w, height);
    }
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void drawSceneBackground(QPainter& painter, const ResolvedSceneState& scene,
                         const std::vector<Image>& images, int width, int height) {
    const QRectF sceneRect(-(width / 2), -(height / 2), width, height);
    painter.fillRect(sceneRect, scene.background.toBrush(sceneRect));
    // The picture comes second, so the paint shows through its transparent parts and beside a
    // narrow one.
    drawBackgroundImage(painter, images, scene.backgroundId, width, height);
}
