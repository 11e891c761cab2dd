// Figure preparation: every figure of a frame reaches its painter here,
// drawn directly, from the playback cache, through a figure framebuffer with
// its effects, or as one translucent picture.
#include "render/FigurePass.h"

#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "core/figures/SelectionService.h"
#include "render/GenerativeSceneFx.h"

#include "brushes/BrushIdKinds.h"
#include "core/Hub.h"
#include "geometry/DrawingSegments.h"
#include "model/Figure.h"
#include "model/ImageGroup.h"
#include "render/CanvasDrawing.h"
#include "render/CanvasRenderer.h"
#include "render/FigureEffectBounds.h"
#include "render/FrameRenderer.h"
#include "render/FrameView.h"
#include "rig/SkinBones.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pixmaps and images count as raster targets, and prepareDrawFigure keeps its GL pass away from
// them. A painter without a device counts as not raster.
bool rasterDevice(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    return device &&
           (device->devType() == QInternal::Pixmap || device->devType() == QInternal::Image);
}

// The tolerance keeps rounding noise in a taper factor from counting as a deformation:
// 1.0000000001 still passes as one, 1.001 does not.
bool nearOne(double value) {
    return std::abs(value - 1.0) <= 1e-9;
}

// Image segments whose picture the canvas bends or swaps cannot be cached
// or composited as a flat picture.
bool deformsImages(const Figure& figure) {
    for (const Segment& segment : figure.segments) {
        // Only image segments matter here, so a figure without any is never reported as deformed.
        if (segment.imageGroupId == -1)
            continue;
        if (needsSkinDeform(segment) || segment.bendy || segment.curve != 0.0 ||
            !nearOne(segment.taperStart()) || !nearOne(segment.taperEnd()) ||
            !nearOne(segment.taperMiddle()))
            return true;
        // A straight image segment still counts when it hangs on a rubber parent. Static, rubber
        // and polyfill placeholder segments are left out of this test, and so is a segment without
        // a parent.
        if (segment.type == 0 && !segment.isStatic && !segment.rubber &&
            !segment.polyfillPlaceholder && segment.parent != -1 && segment.curve == 0.0) {
            // The parent is stored as an id and has to be turned into an index first. A negative
            // result means no such segment, and it must not reach the vector.
            const int parent = figure.segmentIndex(segment.parent);
            if (parent >= 0 && figure.segments[std::size_t(parent)].rubber)
                return true;
        }
    }
    return false;
}

// The stop count goes out before the stops, so lists of different length cannot run into the
// fields that follow and yield the same bytes.
void writePaint(QDataStream& out, const GradientData& paint) {
    out << qint32(paint.type) << paint.angle << qint32(paint.direction)
        << qint32(paint.stops.size());
    for (const GradientStop& stop : paint.stops)
        out << stop.position << quint32(stop.color.rgba());
}

// Colours enter the key as 32-bit ARGB, so two colours that differ by less than one step in 255
// share a key.
void writeColour(QDataStream& out, const QColor& colour) {
    out << quint32(colour.rgba());
}

} // namespace

// Gives the device pixels a figure covers together with its effects. An empty rect means that
// nothing of it falls on the device, and prepareDrawFigure reads it that way before it renders a
// pixmap.
QRect FigurePass::figureEffectBounds(QPainter& painter, Figure& figure, bool) {
    QPaintDevice* device = painter.device();
    const QRect deviceRect = device ? QRect(0, 0, device->width(), device->height()) : QRect();
    // A figure holding a clip segment takes the whole device, and its own bounds are not computed.
    if (std::any_of(figure.segments.begin(), figure.segments.end(),
                    [](const Segment& s) { return s.segGroupId != -1; }))
        return deviceRect;
    const QRectF scene = frameRenderer.figureBounds(figure, false);
    // The view transform is applied only to map the bounds. The save and restore around it leave
    // the caller's painter as it was.
    painter.save();
    renderer.applyViewTransform(painter, false);
    // The margin is added after the mapping, so it is 4 device pixels at every zoom: a mapped rect
    // from (10, 10) to (50, 30) becomes (6, 6) to (54, 34).
    QRectF rect = painter.transform().mapRect(scene).normalized().adjusted(-4, -4, 4, 4);
    painter.restore();

    const bool framing = frameView.exportRendering || frameView.playingSnapshot ||
                         frameView.cameraPreviewShown || frameView.previewFrameShown;
    // Effect sizes have to grow with the figure on the device. With zoom 2, figure scale 0.5, clip
    // scale 1 and camera zoom 1.5 the factor is 1.5 while the camera frames the picture, and 1.0
    // in the plain view.
    const double scale = (frameView.exportRendering ? frameView.exportScale : frameView.zoom) *
                         figure.scale * renderer.clipContextScale() *
                         (framing ? frameView.cameraZoom : 1.0);
    const bool plainView = !frameView.playingSnapshot && !frameView.cameraPreviewShown &&
                           !frameView.exportRendering && !frameView.previewFrameShown &&
                           !frameView.thumbnailMode;
    // At most one of the two rotations takes part, because framing and plainView exclude each
    // other. In a thumbnail that is not an export neither does.
    const double angle =
        (framing ? frameView.cameraRotation : 0.0) - (plainView ? frameView.viewRotation : 0.0);
    rect = figureEffectPadding(rect, figure, scale, angle != 0.0, angle);
    // Rounding goes outwards so that no covered pixel is lost. The rect is not cut to the device:
    // a figure partly outside keeps its full size, which also keeps the size in its cache key
    // steady while it moves across the edge.
    const QRect whole = rect.toAlignedRect();
    return whole.intersects(deviceRect) ? whole : QRect();
}

// Serialises what the picture depends on and hashes the bytes. A new property that changes how a
// cached figure looks has to be written here too, or playback would show a stale render. With
// relative set, positions are taken from the figure's location, so a figure that only moves can
// keep its key.
QString FigurePass::figureCacheKey(Figure& figure, const QRect& rect, bool previewFlag,
                                   bool relative, double extraScale, bool withEditState) {
    QByteArray bytes;
    bytes.reserve(2048);
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    const bool plainView = !frameView.playingSnapshot && !frameView.cameraPreviewShown &&
                           !frameView.previewFrameShown && !frameView.exportRendering &&
                           !frameView.thumbnailMode;
    out << qint32(frameView.drawnLayer);
    out << frameView.playingSnapshot << frameView.previewFrameShown << frameView.fxPreviewShown
        << frameView.exportRendering << frameView.cameraPreviewShown << previewFlag;
    out << frameView.zoom << frameView.effectiveZoom << frameView.cameraZoom
        << frameView.cameraRotation << (plainView ? frameView.viewRotation : 0.0) << extraScale;
    // A relative key holds the size of the rect but not its place.
    if (!relative)
        out << qint32(rect.x()) << qint32(rect.y());
    out << qint32(rect.width()) << qint32(rect.height());
    out << qint32(figure.id) << qint32(figure.attachedFigure);
    const QPointF origin = figure.location;
    if (!relative)
        out << origin.x() << origin.y();
    out << figure.scale << figure.rotation << qint32(figure.brush->brushIndex);
    writeColour(out, figure.effectiveColor());
    writeColour(out, figure.effectiveFillColor());
    writePaint(out, figure.effectiveGradient());
    const GradientData& textStroke = figure.effectiveTextStrokeGradient();
    out << figure.strokeText() << qint32(figure.textStrokeWidth());
    writeColour(out, textStroke.firstColor());
    writePaint(out, textStroke);
    out << figure.text() << figure.font() << qint32(figure.fontStyle());

    // Disabled effects are written as well, together with their flag, so switching one on or off
    // changes the key. So does reordering the stack.
    out << qint32(figure.fxStack.size());
    for (const FigureFx& fx : figure.fxStack) {
        out << fx.enabled << qint32(fx.kind) << fx.blurRadius << fx.blurDirectional << fx.blurZoom
            << fx.blurAngle << fx.blurCenterX << fx.blurCenterY << fx.blurSpin << fx.glowBlurRadius
            << fx.glowStrength;
        writeColour(out, fx.glowColor);
        out << fx.outlineWidth;
        writeColour(out, fx.outlineColor);
        out << fx.dropBlurRadius << fx.dropSpread << fx.dropXOffset << fx.dropYOffset;
        writeColour(out, fx.dropColor);
        out << fx.dropInner << fx.colorizeStrength;
        writeColour(out, fx.colorizeColor);
        out << fx.motionBlurLength << fx.motionBlurAngle << fx.lightPosX << fx.lightPosY
            << fx.lightHeight;
        writeColour(out, fx.lightColor);
        out << fx.lightIntensity << fx.ambientStrength << fx.specularStrength << fx.lightBevelRadius
            << fx.lightCoverage << fx.lightColorInfluence;
    }

    if (withEditState) {
        // The edit state adds the tool, the selected segment and whether this figure is selected.
        // Without a hub it falls back to the move tool and segment -1.
        const bool selected = std::find(frameRenderer.selectionSnapshot.begin(),
                                        frameRenderer.selectionSnapshot.end(),
                                        figure.id) != frameRenderer.selectionSnapshot.end();
        out << qint32(hub ? hub->tools().activeTool : ToolId::Move)
            << qint32(hub ? hub->selection().selectedSegment : -1) << selected;
    }

    out << qint32(figure.segments.size());
    // For a figure at (100, 50) a point at (110, 60) is written as (10, 10), and moving both by 40
    // gives the same bytes again.
    const auto point = [&](const QPointF& p) {
        const QPointF q = relative ? p - origin : p;
        out << q.x() << q.y();
    };
    for (const Segment& segment : figure.segments) {
        out << qint32(segment.id) << qint32(segment.parent) << segment.thickness << segment.length
            << segment.angle << segment.isStatic << segment.smart << segment.bendy << segment.filled
            << segment.useSegmentColor;
        // A segment without a valid colour is keyed by the figure's colour, so a change of the
        // figure's colour reaches it.
        writeColour(out, segment.color.isValid() ? segment.color : figure.effectiveColor());
        writeColour(out, segment.fillColor().isValid() ? segment.fillColor()
                                                       : figure.effectiveFillColor());
        out << segment.rubber << segment.rubberBend() << qint32(segment.imageGroupId)
            << qint32(segment.imageIndex) << qint32(segment.segGroupId)
            << qint32(segment.segGroupFrame);
        point(segment.shape->start);
        point(segment.shape->end);
        // The path enters the key through its bounding box only. A change of shape must show in
        // the box, in the two end points or in a field written above to produce a new key.
        const QRectF box = segment.shape->path.boundingRect();
        point(box.topLeft());
        point(box.topRight());
        point(box.bottomRight());
        point(box.bottomLeft());
    }
    // The hash only shortens the bytes to a fixed key of 32 hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Works out what the figure needs, then takes one of two branches: onion skins and figures without
// group opacity or effects are drawn directly or from the cache, the others go to the GL pass or
// its raster substitute. The second branch may change the figure's colour for a while, so each of
// its exits must restore it. The aura comes after the figure on each exit except a successful GL
// pass, where nothing more is drawn here.
void FigurePass::prepareDrawFigure(QPainter& painter, Figure& figure, bool onion, int layerIndex,
                                   bool notOnLayer, bool previewFlag) {
    const bool onActiveLayer = !notOnLayer && hub && layerIndex == hub->currentLayer;
    // Handles are collected for the live current layer only.
    const bool collect =
        onActiveLayer && !onion && !frameView.playingSnapshot && !frameView.exportRendering;
    const bool hasStrokes = figureHasDrawingStrokes(figure);
    const bool highQuality = hub && hub->display().highQuality;

    const bool activeEffects = figureHasActiveEffect(figure);
    // An export shows effects only at high quality. Elsewhere they need the scene effects switched
    // on and one of the two previews running, so ordinary editing draws the figure without them.
    const bool effectsApply =
        activeEffects &&
        (frameView.exportRendering ? highQuality
                                   : hub && hub->display().showSceneFx &&
                                         (frameView.previewFrameShown || frameView.fxPreviewShown));
    // A figure with a brush set but no drawn strokes. Such a figure is kept out of group opacity,
    // and out of the cache unless its brush is a stamp brush.
    const bool placeholder = !hasStrokes && figure.brush->brushIndex != 0;
    const bool placeholderSolidBrush = placeholder && !isStampBrushId(figure.brush->brushIndex);
    const QColor effective = figure.effectiveColor();
    const bool textStrokeTranslucent =
        figure.strokeText() && figure.effectiveTextStrokeGradient().firstColor().alpha() < 255;
    // Drawn limb by limb, a figure at alpha 128 would reach about 192 where two limbs cross.
    // Fading one finished picture keeps 128 everywhere. Figures whose strokes have translucent
    // colours of their own or use stamp brushes are left out.
    const bool groupOpacity =
        !placeholder && highQuality && (effective.alpha() < 255 || textStrokeTranslucent) &&
        (!hasStrokes || !(figure.hasTranslucentStrokeColor() || usesStampBrushes(figure)));
    const bool imageDeform = !hasStrokes && !placeholder && deformsImages(figure);

    const auto drawDirect = [&] {
        drawFigure(painter, figure, onion, collect, false, previewFlag, -1);
    };
    const auto particleStep = [&] {
        frameRenderer.generativeFx.drawFigureAura(painter, figure, onion);
    };

    // Onion skins take this branch even when they are translucent or have effects.
    if (onion || !(groupOpacity || effectsApply)) {
        const bool clipping =
            std::any_of(figure.segments.begin(), figure.segments.end(), [](const Segment& s) {
                return s.clipToParent || s.clipsChildren || s.clipMaskOnly || s.drawOver;
            });
        const bool showsClip = !hasStrokes && !placeholder &&
                               std::any_of(figure.segments.begin(), figure.segments.end(),
                                           [](const Segment& s) { return s.segGroupId != -1; });
        // One image segment whose group holds more than one picture is enough to keep the figure
        // out of the cache.
        bool swappable = false;
        if (!hasStrokes && !placeholder && hub) {
            for (const Segment& segment : figure.segments) {
                if (segment.imageGroupId == -1)
                    continue;
                for (const ImageGroup& group : hub->imageGroups)
                    if (group.groupId == segment.imageGroupId && group.imageIds.size() > 1)
                        swappable = true;
            }
        }
        const bool textOpaque = !figure.strokeText() ||
                                figure.effectiveTextStrokeGradient().firstColor().alpha() == 255;
        // The cache serves playback only, and only opaque figures without effects, strokes, clips
        // or bent images. A new feature that changes the picture without changing the key needs a
        // condition here.
        const bool cacheable =
            !onion && !notOnLayer && !hasStrokes && !placeholderSolidBrush && !showsClip &&
            !clipping && frameView.playingSnapshot && !frameView.previewFrameShown &&
            !frameView.exportRendering && !previewFlag && !activeEffects && !swappable &&
            !imageDeform && !(frameView.fxPreviewShown && figure.wobble && figure.wobbleBoil) &&
            effective.alpha() == 255 && textOpaque && !renderer.painterTargets().layerFxTargetFbo;
        // The bounds are worked out only for a figure that may be cached. An empty result falls
        // through to the direct draw.
        const QRect rect = cacheable ? figureEffectBounds(painter, figure, previewFlag) : QRect();
        if (!cacheable || rect.isEmpty()) {
            drawDirect();
        } else {
            // The key is relative, so a figure that slides along without changing its pose reuses
            // one render.
            const QString key = figureCacheKey(figure, rect, previewFlag, true, 1.0);
            // The hit points into the cache's own hash, so nothing may be inserted before it is
            // drawn. A fresh render is held in a local, because insert can decline to keep a very
            // large one.
            const QPixmap* hit = renderCache.find(key);
            QPixmap render;
            if (!hit) {
                render = renderFigurePixmap(figure, rect, onion, collect, previewFlag);
                renderCache.insert(key, render);
            }
            // Open native GL painting has to end before QPainter draws again.
            renderer.endNativePaintingIfActive(painter);
            painter.save();
            // The rect is already in device pixels, and a transform left on the painter would
            // apply the view a second time.
            painter.resetTransform();
            painter.drawPixmap(rect.topLeft(), hit ? *hit : render);
            painter.restore();
        }
        particleStep();
        return;
    }

    const int alpha = effective.alpha();
    // Puts the original colour back from copies taken before any change. It is harmless when the
    // colour was never changed.
    const auto restoreColour = [&] {
        QColor colour = effective;
        colour.setAlpha(alpha);
        figure.setColor(colour);
    };
    // The parts are painted opaque, and the alpha is applied once to the finished picture.
    if (alpha < 255) {
        QColor opaque = effective;
        opaque.setAlpha(255);
        figure.setColor(opaque);
    }

    QOpenGLContext* context = QOpenGLContext::currentContext();
    // The context is tested first because the blit query needs one. While exporting, the GL pass
    // also requires the renderer's exporting flag, and effects require their programs to be ready.
    const bool glPass = context && QOpenGLFramebufferObject::hasOpenGLFramebufferBlit() &&
                        (!frameView.exportRendering || renderer.exporting) &&
                        !rasterDevice(painter) && renderer.textureCompositeProgram &&
                        (!effectsApply || renderer.figureFx.effectProgramsReady(figure.fxStack));
    if (!glPass) {
        // The raster pass: one translucent picture, without the effects.
        if (imageDeform) {
            // Bent images cannot be flattened into a picture, so the figure is drawn directly. The
            // colour comes back first, because here the figure's own alpha has to do the fading.
            restoreColour();
            drawDirect();
        } else {
            const QRect rect = figureEffectBounds(painter, figure, previewFlag);
            // Off the device there is nothing to paint, but the colour is still restored below.
            if (!rect.isEmpty()) {
                const QPixmap render =
                    renderFigurePixmap(figure, rect, onion, collect, previewFlag);
                renderer.endNativePaintingIfActive(painter);
                painter.save();
                // An alpha of 128 gives an opacity of about 0.502 for the whole picture.
                painter.setOpacity(alpha / 255.0);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.resetTransform();
                painter.drawPixmap(rect.topLeft(), render);
                painter.restore();
            }
            restoreColour();
        }
        particleStep();
        return;
    }

    // When the pass reports failure the figure is not drawn another way. The colour and the aura
    // are still taken care of.
    if (!runFigureGLPass(painter, figure, alpha, effectsApply)) {
        restoreColour();
        particleStep();
        return;
    }
    restoreColour();
}
