// The raster stand-in that renders figures onto images (thumbnails, renders).
#include "canvas/Viewer.h"

#include "model/Frame.h"

#include <QPainter>

#include <algorithm>

// Strokes and optionally fills each figure's segment paths with plain QPainter calls, in list
// order, so later figures cover earlier ones, while a save and restore around the loop keep the
// opacity and the shift of the origin from reaching the caller.
void Viewer::drawFigureOnImage(QPainter& painter, const Frame& frame,
                               const std::vector<Image>& images,
                               const std::vector<ImageGroup>& imageGroups, int layer, bool selected,
                               const std::vector<Group>* clips, double opacity) {
    Q_UNUSED(images);
    Q_UNUSED(imageGroups);
    Q_UNUSED(layer);
    Q_UNUSED(selected);
    Q_UNUSED(clips);
    painter.save();
    painter.setOpacity(opacity);
    // Scene coordinates have their origin in the middle of the image.
    if (const QPaintDevice* device = painter.device())
        painter.translate(device->width() / 2.0, device->height() / 2.0);
    for (const Figure& figure : frame.figures) {
        const QColor color = figure.effectiveColor();
        // An invalid effective colour falls back to black. The width has a floor of 1, so
        // thickness 0.5 at scale 1 is still drawn 1 wide.
        QPen pen(color.isValid() ? color : QColor(Qt::black),
                 std::max(figure.thickness * figure.scale, 1.0), Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        for (const Segment& segment : figure.segments) {
            if (segment.polyfillPlaceholder || segment.shape.path.isEmpty())
                continue;
            // Only a shape that asks for placement is mapped; mapping a path that is already in
            // place would move it twice.
            const QPainterPath path = segment.shape.needsPlacement()
                                          ? segment.shape.placement().map(segment.shape.path)
                                          : segment.shape.path;
            painter.setPen(pen);
            painter.setBrush(segment.filled ? QBrush(pen.color()) : QBrush(Qt::NoBrush));
            painter.drawPath(path);
        }
    }
    painter.restore();
}
