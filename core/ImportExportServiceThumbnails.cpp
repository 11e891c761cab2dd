// Timeline thumbnails and figure pixmaps, rendered offscreen; thumbnail
// requests within one turn of the event loop render the last frame asked, once.
#include "core/ImportExportService.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/OffscreenRender.h"
#include "geometry/Utilities.h"
#include "io/ThumbnailDecoder.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

QPixmap ImportExportService::renderFiguresToPixmap(Frame frame, const QRectF& rect, double scale) {
    const QPointF centre = rect.center();
    for (Figure& figure : frame.figures) {
        figure.location -= centre;
        for (Segment& segment : figure.segments) {
            if (!segment.polyfillPlaceholder)
                segment.updateAngleAndLength();
        }
    }
    if (scale <= 0.0)
        scale = rect.width() < 1000.0 && rect.height() < 1000.0 ? 2.0 : 1.0;
    QSizeF size = rect.size();
    if (scale != 1.0) {
        for (Figure& figure : frame.figures) {
            figure.scale *= scale;
            figure.location *= scale;
        }
        size *= scale;
    }
    for (Figure& figure : frame.figures) {
        for (Segment& segment : figure.segments) {
            if (!segment.polyfillPlaceholder)
                segment.shape = m_hub.utilities->segmentPath(figure, segment);
        }
    }

    QPixmap pixmap(int(std::ceil(size.width())), int(std::ceil(size.height())));
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Without a renderer nothing can draw: the pixmap stays empty.
        if (OffscreenRender* render = offscreen())
            render->drawFigureOnImage(painter, frame, m_hub.images, m_hub.imageGroups, 1, false,
                                      m_hub.groups, 1.0);
    }
    pixmap.setDevicePixelRatio(scale > 1.0 ? scale : 1.0);
    return pixmap;
}

QPixmap ImportExportService::renderFrameThumbnail(int frame) {
    OffscreenRender* render = offscreen();
    if (!render)
        return QPixmap();
    // Thumbnails never carry the high-quality effects, and are rendered at
    // the height they are kept at: every edit renders one.
    const bool quality = m_hub.display().highQuality;
    m_hub.display().highQuality = false;
    QImage image = render->renderThumbnailFrame(frame, double(ThumbnailDecoder::height) /
                                                           std::max(m_hub.sceneHeight, 1));
    m_hub.display().highQuality = quality;
    if (image.isNull())
        return QPixmap();
    // A very tall scene is rendered a little larger than the thumbnail.
    if (image.height() != ThumbnailDecoder::height)
        image = image.scaledToHeight(ThumbnailDecoder::height, Qt::SmoothTransformation);
    return QPixmap::fromImage(std::move(image));
}

void ImportExportService::requestThumbnail(int frame) {
    const bool scheduled = pendingThumbnailFrame != -1;
    pendingThumbnailFrame = frame;
    if (!scheduled)
        QTimer::singleShot(0, this, &ImportExportService::renderPendingThumbnail);
}

void ImportExportService::renderPendingThumbnail() {
    const int frame = pendingThumbnailFrame;
    pendingThumbnailFrame = -1;
    if (frame != -1)
        m_hub.updateThumbnail(frame);
}
