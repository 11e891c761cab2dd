// Particle batches drawn with the painter: each instance a soft-edged
// ellipse of its colour, in its batch's composite mode.
#include "canvas/Viewer.h"

#include "particles/ParticleBatch.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {

// Paints every visible particle as a unit circle that the painter's transform stretches, turns and
// moves into place. The blend mode is set once per batch, and an unlisted one falls back to plain
// source-over.
QPainter::CompositionMode compositionOf(const ParticleBatch& batch) {
    switch (batch.blendMode) {
    case ParticleBatch::Additive: return QPainter::CompositionMode_Plus;
    case ParticleBatch::Screen: return QPainter::CompositionMode_Screen;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

void Viewer::drawParticleBatches(QPainter& painter, const std::vector<ParticleBatch>& batches,
                                 const CameraSpaceMapping&) {
    // Painter calls must not be mixed with raw GL still in progress.
    endNativePaintingIfActive(painter);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ParticleBatch& batch : batches) {
        painter.setCompositionMode(compositionOf(batch));
        for (const ParticleInstance& p : batch.instances) {
            // Nearly transparent particles and those without area are skipped.
            if (p.alpha <= 0.002f || p.halfLength <= 0.0f || p.halfWidth <= 0.0f)
                continue;
            QColor colour = QColor::fromRgbF(std::clamp(p.red, 0.0f, 1.0f),
                                             std::clamp(p.green, 0.0f, 1.0f),
                                             std::clamp(p.blue, 0.0f, 1.0f),
                                             std::clamp(p.alpha, 0.0f, 1.0f));
            QColor edge = colour;
            edge.setAlphaF(0.0f);
            // The gradient lives in the unit circle, so the scale below shapes it too: with
            // halfLength 10 the colour is solid up to 6 units along the long axis and fades out at
            // 10.
            QRadialGradient shade(QPointF(0, 0), 1.0);
            shade.setColorAt(0.0, colour);
            shade.setColorAt(0.6, colour);
            shade.setColorAt(1.0, edge);
            painter.save();
            painter.translate(p.x, p.y);
            // Rotation is stored in radians, while QPainter takes degrees.
            painter.rotate(p.rotation * 180.0 / M_PI);
            painter.scale(p.halfLength, p.halfWidth);
            painter.setBrush(shade);
            painter.drawEllipse(QPointF(0, 0), 1.0, 1.0);
            painter.restore();
        }
    }
    painter.restore();
}
