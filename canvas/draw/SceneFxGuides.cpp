// Editor guides of the particle and light scene effects, over the frame.
#include "canvas/draw/SceneFxGuides.h"

#include "canvas/Viewer.h"
#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/SceneState.h"
#include "model/EmitterKeys.h"
#include "render/GenerativeSceneFx.h"

#include <QPainter>

#include <cmath>

// Draws the guides for each particle and light effect in turn, using the caller's list or, when
// that is null, the effects collected from the state. Locations and areas are stored relative to
// the scene and are scaled to scene units here. Lights get a circle and perhaps an end point; the
// others get an area box, a cross and an optional ground line. Painter state is saved after the
// early return for an empty list and restored at the end.
void drawGenerativeSceneFxGuides(Viewer& viewer, QPainter& painter, const ResolvedSceneState& state,
                                 int frame, bool framed,
                                 const std::vector<const SceneFx*>* effects) {
    std::vector<const SceneFx*> collected;
    if (!effects) {
        collectGenerativeSceneFx(state, collected);
        effects = &collected;
    }
    if (effects->empty())
        return;
    painter.save();
    if (framed && viewer.frameView.cameraRotation == 0.0)
        painter.setClipRect(viewer.frameView.cameraRect());
    painter.setRenderHint(QPainter::Antialiasing);
    const int selected = viewer.hub ? viewer.hub->selection().selectedEmitterId : -1;
    const auto guidePen = [](const QColor& colour, double width, Qt::PenStyle style) {
        QPen pen(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
        // A cosmetic pen keeps its width in pixels at any zoom.
        pen.setCosmetic(true);
        return pen;
    };
    const int sceneWidth = viewer.frameView.sceneWidth;
    const int sceneHeight = viewer.frameView.sceneHeight;
    const double halfW = sceneWidth * 0.5;
    const double halfH = sceneHeight * 0.5;
    for (const SceneFx* fx : *effects) {
        // The selected effect stands out at alpha 240 while the others drop to 90. With no
        // selection all use 170.
        QColor colour(0, 220, 255,
                      fx->particleEmitterId == selected ? 240
                      : selected < 0                    ? 170
                                                        : 90);
        const EmitterLocation at = emitterLocationAt(*fx, frame);
        // Locations are scaled by half the scene: x = 0.5 in a scene 1920 wide gives 480.
        const QPointF location(at.x * halfW, at.y * halfH);
        painter.setBrush(Qt::NoBrush);
        if (fx->kind == SceneFx::Light) {
            painter.setPen(guidePen(colour, 2, Qt::SolidLine));
            painter.drawEllipse(location, 6, 6);
            if (lightHasEndPoint(*fx)) {
                const QPointF end(at.x2 * halfW, at.y2 * halfH);
                painter.setPen(guidePen(colour, 2, Qt::DashLine));
                painter.drawLine(location, end);
                painter.setPen(guidePen(colour, 2, Qt::SolidLine));
                painter.drawRect(QRectF(end - QPointF(5, 5), QSizeF(10, 10)));
            }
            // Lights have no area or ground, so the rest of the loop is skipped.
            continue;
        }
        const QPointF area = emitterAreaAt(*fx, frame);
        // Areas are fractions of the whole scene, unlike locations: 0.5 of 1920 gives 960. A
        // negative extent counts by its size, which keeps the rectangle valid.
        const QSizeF size(std::abs(area.x()) * sceneWidth, std::abs(area.y()) * sceneHeight);
        painter.setPen(guidePen(colour, 2, Qt::DashLine));
        painter.drawRect(QRectF(location - QPointF(size.width() / 2, size.height() / 2), size));
        painter.setPen(guidePen(colour, 2, Qt::SolidLine));
        painter.drawLine(location - QPointF(12, 0), location + QPointF(12, 0));
        painter.drawLine(location - QPointF(0, 12), location + QPointF(0, 12));
        painter.drawEllipse(location, 4, 4);
        if (fx->particleGroundEnabled) {
            const double ground = fx->particleGroundY * halfH;
            painter.setPen(guidePen(QColor(255, 170, 40, 220), 1.5, Qt::DashDotLine));
            // The line spans one and a half scene widths, so it runs past both sides of the frame.
            painter.drawLine(QPointF(-0.75 * sceneWidth, ground),
                             QPointF(0.75 * sceneWidth, ground));
        }
    }
    painter.restore();
}
