/*
 * Takes a snapshot of the viewer's drawing state in the constructor and writes it back in
 * restore(), so that an offscreen render can change that state in between. The two lists mirror
 * one another: a field that such a render changes has to stand in both, or its changed value stays
 * on the canvas.
 */
#include "canvas/OffscreenRenderContext.h"

#include "canvas/Viewer.h"
#include "core/DisplayService.h"
#include "core/Hub.h"

// The initialisers read the parameter v, not m_viewer or another member, so they do not depend on
// the order in which the members are declared. Without a hub, m_highQuality is false.
OffscreenRenderContext::OffscreenRenderContext(Viewer& v)
    : m_viewer(v)
    , m_exportRendering(v.frameView.exportRendering)
    , m_figureImageRendering(v.frameView.figureImageRendering)
    , m_thumbnailMode(v.frameView.thumbnailMode)
    , m_translucentFigures(v.frameRenderer.translucentFigures)
    , m_playing(v.frameView.playingSnapshot)
    , m_previewFrame(v.frameView.previewFrameShown)
    , m_fxPreview(v.frameView.fxPreviewShown)
    , m_cameraPreview(v.frameView.cameraPreviewShown)
    , m_resolveInBetweens(v.resolveInBetweens)
    , m_frame(v.frameView.drawnFrame)
    , m_frameOffset(v.frameView.drawnFrameOffset)
    , m_layer(v.frameView.drawnLayer)
    , m_sceneWidth(v.frameView.sceneWidth)
    , m_sceneHeight(v.frameView.sceneHeight)
    , m_targetOrigin(v.frameView.targetOrigin)
    , m_cameraOffset(v.frameView.cameraOffset)
    , m_exportScale(v.frameView.exportScale)
    , m_cameraZoom(v.frameView.cameraZoom)
    , m_cameraScale(v.cameraScaleValue)
    , m_cameraRotation(v.frameView.cameraRotation)
    , m_insideClip(v.clipDrawing().insideClip)
    , m_clipWarpActive(v.clipDrawing().clipWarpActive)
    , m_clipTransform(v.clipDrawing().clipTransform)
    , m_parentClipTransforms(v.clipDrawing().parentClipTransforms)
    , m_selection(v.frameRenderer.selectionSnapshot)
    , m_previewScale(v.frameView.previewScale)
    , m_images(v.frameRenderer.offscreenImages)
    , m_imageGroups(v.frameRenderer.offscreenImageGroups)
    , m_clips(v.frameRenderer.offscreenClips)
    , m_highQuality(v.hub && v.hub->display().highQuality) {}

// Assigns from the saved members without moving them out, so a second call writes the same state
// again.
void OffscreenRenderContext::restore() {
    Viewer& v = m_viewer;
    // canvasKeepsResults tests this flag, figureImageRendering, thumbnailMode and insideClip; one
    // left set would stop the canvas from keeping its effect results.
    v.frameView.exportRendering = m_exportRendering;
    v.frameView.figureImageRendering = m_figureImageRendering;
    v.frameView.thumbnailMode = m_thumbnailMode;
    v.frameRenderer.translucentFigures = m_translucentFigures;
    v.frameView.playingSnapshot = m_playing;
    v.frameView.previewFrameShown = m_previewFrame;
    v.frameView.fxPreviewShown = m_fxPreview;
    v.frameView.cameraPreviewShown = m_cameraPreview;
    v.resolveInBetweens = m_resolveInBetweens;
    // The drawn frame and its offset belong together: layerFxResultKey adds them up for the time.
    v.frameView.drawnFrame = m_frame;
    v.frameView.drawnFrameOffset = m_frameOffset;
    v.frameView.drawnLayer = m_layer;
    v.frameView.sceneWidth = m_sceneWidth;
    v.frameView.sceneHeight = m_sceneHeight;
    v.frameView.targetOrigin = m_targetOrigin;
    v.frameView.cameraOffset = m_cameraOffset;
    v.frameView.exportScale = m_exportScale;
    v.frameView.cameraZoom = m_cameraZoom;
    v.cameraScaleValue = m_cameraScale;
    v.frameView.cameraRotation = m_cameraRotation;
    v.clipDrawing().insideClip = m_insideClip;
    v.clipDrawing().clipWarpActive = m_clipWarpActive;
    v.clipDrawing().clipTransform = m_clipTransform;
    v.clipDrawing().parentClipTransforms = m_parentClipTransforms;
    v.frameRenderer.selectionSnapshot = m_selection;
    v.frameView.previewScale = m_previewScale;
    v.frameRenderer.offscreenImages = m_images;
    v.frameRenderer.offscreenImageGroups = m_imageGroups;
    v.frameRenderer.offscreenClips = m_clips;
    // The quality setting is reached through the hub's display service, so without a hub there is
    // nothing to write back.
    if (v.hub)
        v.hub->display().highQuality = m_highQuality;
}
