// The painter route of stamp brushes: each dab as its tip image, coloured,
// turned and mirrored the way the GPU stamp programs draw it.
#include "render/FrameRenderer.h"

#include "brushes/StampDabs.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushDefaults.h"
#include "brushes/BrushTexturePixmaps.h"

#include <QPainter>

void FrameRenderer::paintStampMesh(QPainter& painter, const InkStrokeMesh& mesh, int brushIndex) {
    std::vector<StampInstance> expanded;
    // Ready instances are used as they are; a built mesh without them has its dabs expanded into a
    // local list, and the mesh itself stays unchanged.
    const std::vector<StampInstance>* dabs = &mesh.vertices;
    if (dabs->empty() && mesh.built) {
        generateStampDabs(mesh.dabs, mesh.dabStyle, expanded);
        dabs = &expanded;
    }
    const QPixmap tip = stampTipPixmap(stampTipSourceId(brushIndex));
    if (tip.isNull() || dabs->empty())
        return;
    // At least one variant, as the tip's width is divided by it. The tip is a row of equal cells:
    // 256 pixels with 4 variants gives cells of 64, so variant 2 starts at 128 and variant 9 is
    // held to the last cell at 192.
    const int variants = mesh.built ? std::max(mesh.dabStyle.shapeVariantCount, 1)
                                    : std::max(stampVariantCount(brushIndex), 1);
    const double cellWidth = double(tip.width()) / variants;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform base = painter.transform();
    for (const StampInstance& dab : *dabs) {
        if (dab.alpha <= 0.0f || dab.size <= 0.0f)
            continue;
        const QColor colour = QColor::fromRgbF(dab.red, dab.green, dab.blue);
        const QPixmap tinted = fillMaskWithColour(tip, colour);
        const double hx = dab.size * 0.5 * dab.quadScaleX;
        const double hy = dab.size * 0.5 * dab.quadScaleY;
        // Starts from the base for each dab so transforms do not add up. Qt applies the last call
        // first: the dab is mirrored, then turned, then moved to its place.
        QTransform local = base;
        local.translate(dab.x, dab.y);
        local.rotate(-dab.rotation);
        local.scale(dab.flipX ? -1.0 : 1.0, dab.flipY ? -1.0 : 1.0);
        painter.setTransform(local);
        painter.setOpacity(std::clamp(double(dab.alpha), 0.0, 1.0));
        const QRectF source(cellWidth * std::min<int>(dab.variant, variants - 1), 0, cellWidth,
                            tip.height());
        painter.drawPixmap(QRectF(-hx, -hy, 2 * hx, 2 * hy), tinted, source);
    }
    painter.restore();
}
