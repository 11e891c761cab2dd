// The camera framing, its panel, the clip-edit backdrop and the status circles
// of motion recording.
#include "canvas/Viewer.h"
#include "render/SceneBackground.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/SceneState.h"
#include "motion/MotionService.h"
#include "stopmotion/StopMotionViewportOverlay.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The figure of the timeline frame that shows the edited clip on a segment.
int clipHostFigureId(Hub& hub, int frame, int clipId) {
    // Without this test a negative id could match a segment that carries the same negative
    // segGroupId.
    if (clipId < 0)
        return -1;
    // Searches the layers now in the hub and returns the first match, lowest layer index first, or
    // -1 if no segment shows the clip.
    for (int layer = 0; layer < int(hub.layers.size()); ++layer) {
        for (const Figure& figure : hub.frames().getFiguresAt(frame, layer)) {
            for (const Segment& segment : figure.segments)
                if (segment.segGroupId == clipId)
                    return figure.id;
        }
    }
    return -1;
}

} // namespace

// Keeps the slider value and the derived zoom in step. Code that assigns one of them directly has
// to assign the other too.
void Viewer::setCameraScaleValue(double scale) {
    cameraScaleValue = std::abs(scale);
    frameView.cameraZoom = FrameView::cameraZoomForScale(scale);
}

bool Viewer::showsLiveImageOnLayer(int layer, bool onionPass) const {
    // The range test on the layer has to come before the index below, which casts it to an
    // unsigned type.
    if (onionPass || frameView.playingSnapshot || renderer.painterTargets().offscreenRendering ||
        !stopMotionOverlay || layer < 0 || layer >= int(hub->layers.size()))
        return false;
    return hub->layers[std::size_t(layer)].role == Layer::StopMotion &&
           stopMotionOverlay->showsLiveImage(false);
}

// Keeps the backdrop in a pixmap and redraws it only when it was marked invalid or the viewport
// size changed. Other changes to what it shows need clipBackdropValid cleared.
void Viewer::paintClipBackdrop(QPainter& target) {
    const QSize size(viewportWidth, viewportHeight);
    if (!clipBackdropValid || size != clipBackdropSize) {
        // At least 1 by 1 pixel, since a painter cannot open on an empty pixmap.
        clipBackdropPixmap = QPixmap(size.expandedTo(QSize(1, 1)));
        clipBackdropPixmap.fill(Qt::transparent);
        QPainter painter(&clipBackdropPixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawClipEditBackdrop(painter);
        clipBackdropValid = true;
        clipBackdropSize = size;
    }
    target.save();
    target.resetTransform();
    target.setClipRect(rect());
    // Opacity is applied when the pixmap is copied, not stored in it, so changing the percentage
    // needs no redraw: 40 gives 0.4.
    target.setOpacity(hub->display().clipEditSceneContextOpacity / 100.0);
    target.drawPixmap(QRect(QPoint(0, 0), size), clipBackdropPixmap);
    target.setOpacity(1.0);
    target.restore();
}

// Draws the scene around the edited clip through the normal frame drawing, by lending the viewer
// and the hub that scene's layers, camera and view for a moment. Everything replaced is put back
// by hand at the end, so a return added in between would leave the hub with the wrong layers.
void Viewer::drawClipEditBackdrop(QPainter& painter) {
    if (hub->clips().clipEditStack.empty())
        return;
    HandleListStash stash(frameRenderer.handleLists);
    const QPointF savedOffset = viewOffset, savedCenter = frameView.viewCenter,
                  savedOrigin = frameView.targetOrigin;
    const double savedZoom = frameView.zoom, savedEffectiveZoom = frameView.effectiveZoom;
    // The user's pan and zoom are left out of the backdrop, which lets the cached pixmap stay
    // usable while they change.
    viewOffset = QPointF();
    frameView.targetOrigin = QPointF();
    if (fitZoom > 0)
        frameView.zoom = fitZoom;
    updateViewCenter();

    const GroupEditContext& context = hub->clips().clipEditStack.back();
    std::vector<Layer> clipLayers = context.layers;
    // The swap works on a copy, so the stack entry stays untouched. Until the second swap,
    // clipLayers holds the clip's own layers.
    std::swap(hub->layers, clipLayers);
    const int savedLayer = hub->currentLayer;
    const int count = int(hub->layers.size());
    // With no layers, count - 1 would be -1 and the clamp would have its bounds reversed, hence
    // the separate case. With 3 layers, a stored index of 5 becomes 2.
    hub->currentLayer = count <= 1 ? 0 : std::clamp(context.currentLayer, 0, count - 1);
    const int frame = context.playhead;
    const ResolvedSceneState scene = hub->sceneKeys().getResolvedSceneState(frame);

    const QPointF savedCameraOffset = frameView.cameraOffset;
    const double savedRotation = frameView.cameraRotation, savedScale = cameraScaleValue,
                 savedCameraZoom = frameView.cameraZoom;
    // The camera comes from the resolved scene at the stored playhead, and has to be in place
    // before the view transform is applied.
    frameView.cameraOffset = scene.cameraOffset;
    frameView.cameraRotation = scene.cameraRotation;
    setCameraScaleValue(scene.cameraScale);
    renderer.applyViewTransform(painter, false);
    drawSceneBackground(painter, scene, hub->images, frameView.sceneWidth, frameView.sceneHeight);

    const bool savedNested = nestedFrameDraw;
    const int savedHidden = hiddenFigureId;
    nestedFrameDraw = true;
    // Looked up after the swap, because the search runs over the hub's layers and needs those of
    // the surrounding scene.
    hiddenFigureId = clipHostFigureId(*hub, frame, hub->clips().editedClipId);
    drawFrame(frame, painter, false, -1);
    nestedFrameDraw = savedNested;
    hiddenFigureId = savedHidden;

    frameView.cameraOffset = savedCameraOffset;
    frameView.cameraRotation = savedRotation;
    // The saved pair is assigned directly, not through setCameraScaleValue, which would compute
    // the zoom again.
    cameraScaleValue = savedScale;
    frameView.cameraZoom = savedCameraZoom;
    viewOffset = savedOffset;
    frameView.zoom = savedZoom;
    frameView.viewCenter = savedCenter;
    frameView.targetOrigin = savedOrigin;
    frameView.effectiveZoom = savedEffectiveZoom;
    std::swap(hub->layers, clipLayers);
    hub->currentLayer = savedLayer;
}

// Paints the panel at the bottom centre and stores the rectangles of its parts in members. They
// are in viewport pixels, thanks to the transform reset, and describe the panel as last painted.
void Viewer::drawCameraPanel(QPainter& painter) {
    painter.save();
    painter.resetTransform();
    painter.setClipping(false);
    const int m = viewportWidth / 2;
    const int h = viewportHeight;
    cameraPanelRect = QRectF(m - 220, h - 80, 460, 61);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(60, 60, 60));
    painter.drawRoundedRect(cameraPanelRect, 10, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::lightGray);
    const double reach = cameraSliderHalfWidth;
    painter.drawRoundedRect(QRectF(m - reach, h - 67, 2 * reach, 8), 5, 5);
    painter.drawRoundedRect(QRectF(m - reach, h - 40, 2 * reach, 8), 5, 5);
    painter.setBrush(Qt::darkGray);
    painter.setPen(Qt::black);
    // One unit is one pixel, and the 4 centres the 8 pixel knob. Scale 0 sits at the left end of
    // its track and a scale equal to reach in the middle, while rotation 0 sits in the middle of
    // its own.
    cameraZoomKnobRect = QRectF(int(m - reach - 4 + cameraScaleValue), h - 73, 8, 20);
    cameraRotationKnobRect = QRectF(m - 4 + frameView.cameraRotation, h - 46, 8, 20);
    painter.drawRoundedRect(cameraZoomKnobRect, 3, 3);
    painter.drawRoundedRect(cameraRotationKnobRect, 3, 3);
    painter.setBrush(QColor(40, 40, 40));
    painter.setPen(Qt::NoPen);
    cameraZoomIconRect = QRect(m - 210, h - 73, 20, 20);
    cameraRotationIconRect = QRect(m - 210, h - 46, 20, 20);
    resetCameraButtonRect = QRect(m + 190, h - 70, 42, 42);
    // Read when the panel first draws, not while the window is built.
    if (resetCameraIcon.isNull()) {
        // The null test on the reset icon stands for all three pixmaps, so they need to be loaded
        // together.
        zoomIcon = QPixmap(QStringLiteral(":/Resources/zoom.png"));
        rotateIcon = QPixmap(QStringLiteral(":/Resources/rotate.png"));
        resetCameraIcon = QPixmap(QStringLiteral(":/Resources/resetcamera.png"));
    }
    painter.drawPixmap(cameraZoomIconRect, zoomIcon);
    painter.drawPixmap(cameraRotationIconRect, rotateIcon);
    // Drawn before the icon, so the hover highlight lies behind it and shows 2 pixels around its
    // rectangle.
    if (resetCameraHovered)
        painter.drawRoundedRect(resetCameraButtonRect.adjusted(-2, -2, 2, 2), 5, 5);
    painter.drawPixmap(resetCameraButtonRect, resetCameraIcon);
    painter.restore();
}

void Viewer::drawFrameCounterLabels(QPainter& painter) {
    // Sizes below are divided by this zoom, so labels keep about the same size on screen. At zoom
    // 2 the font is 5 points, the offset 5 by 2 and the outline 1. The lower bound prevents a
    // division by zero.
    const double z =
        std::max(frameView.zoom * (frameView.cameraPreviewShown || frameView.previewFrameShown
                                       ? frameView.cameraZoom
                                       : 1.0),
                 1e-6);
    QFont font(QStringLiteral("Arial"));
    // Above zoom 11 the division truncates to 0, which is not a valid point size, so 1 is the
    // minimum.
    font.setPointSize(std::max(1, int(11 / z)));
    for (const FrameCounterLabel& label : frameRenderer.handleLists.frameCounterLabels) {
        QPainterPath path;
        path.addText(label.point + QPointF(10 / z, 4 / z), font, label.text);
        path.setFillRule(Qt::WindingFill);
        // The outline is centred on the glyph edge, and the black fill drawn after it covers the
        // inner half. In the other order the yellow would eat into the letters.
        painter.strokePath(path,
                           QPen(Qt::yellow, 2 / z, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, Qt::black);
    }
}

void Viewer::drawMotionCountdown(QPainter& painter) {
    if (frameView.playingSnapshot || !hub->motion().motionCountdownActive ||
        hub->motion().motionCountdownValue < 1)
        return;
    painter.save();
    painter.resetTransform();
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing);
    // A third of the shorter side, within limits: 900 pixels give a disc of 300 and digits 200
    // high, while 450 would give 150 and is raised to 180.
    const int d = std::clamp(std::min(viewportWidth, viewportHeight) / 3, 180, 320);
    const QRectF circle(viewportWidth / 2.0 - d / 2.0, viewportHeight / 2.0 - d / 2.0, d, d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawEllipse(circle);
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(1, 2 * d / 3));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, viewportWidth, viewportHeight), Qt::AlignCenter,
                     QString::number(hub->motion().motionCountdownValue));
    painter.restore();
}

void Viewer::drawMotionHoldIndicator(QPainter& painter) {
    if (frameView.playingSnapshot || hub->motion().motionCountdownActive)
        return;
    // The record hold counts only while not recording, and the home hold only while its gesture is
    // enabled. With all three sources idle nothing is drawn.
    const double a = hub->motion().motionRecording ? 0.0 : hub->motion().recordHoldProgress;
    const double b = hub->motion().homeGestureEnabled ? hub->motion().homeHoldProgress : 0.0;
    const bool c = hub->motion().homeSetRecently();
    if (a <= 0 && b <= 0 && !c)
        return;
    // Recording wins: holds of 0.3 for record and 0.8 for home show 0.3 in red. Without a record
    // hold, a home position just set shows a full green ring.
    const double p = a > 0 ? a : std::max(c ? 1.0 : 0.0, b);
    painter.save();
    painter.resetTransform();
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing);
    const int f = std::clamp(std::min(viewportWidth, viewportHeight) / 6, 72, 140);
    const QRectF circle((viewportWidth - f) * 0.5, 0.3 * f, f, f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawEllipse(circle);
    const int l = f / 10 < 6 ? 5 : f / 10;
    // A pen is centred on its path, so insetting by the full width leaves half of it as a margin.
    // With f at 100, the 10 pixel ring ends 5 pixels inside the disc.
    const QRectF ring = circle.adjusted(l, l, -l, -l);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 80), l, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawEllipse(ring);
    painter.setPen(
        QPen(a > 0 ? QColor(235, 64, 52) : QColor(60, 190, 110), l, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. The ring
    // therefore starts at the top, and the negative span runs clockwise: 0.25 gives -1440, a
    // quarter turn.
    painter.drawArc(ring, 90 * 16, -int(std::lround(p * 360 * 16)));
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(f / 5 < 13 ? 12 : f / 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Follows the same precedence as the ring, so text, colour and progress always describe the
    // same gesture.
    painter.drawText(circle, Qt::AlignCenter,
                     a > 0 ? tr("REC") : (c ? tr("Home set") : tr("Home")));
    painter.restore();
}
