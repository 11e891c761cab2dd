/*
 * Keeps a copy of the render state that a picture drawn away from the canvas overrides, and writes
 * it back afterwards. The state is spread over the view, the frame renderer, the clip context and
 * the hub's display settings. A context has to be built before the first change, and nested ones
 * have to be undone innermost first, or an outer picture's settings would survive. The constructor
 * and restore() must name the same fields.
 */
#include "render/OffscreenRenderContext.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "render/CanvasRenderer.h"
#include "render/FrameExport.h"
#include "render/FrameRenderer.h"
#include "render/FrameView.h"

namespace {

// Returns the live context by reference, so restore() writes through it.
ClipDrawContext& clipsOf(FrameExport& render) {
    return render.renderer.groupPasses.clipContext;
}

} // namespace

// Only reads from the renderer; the caller sets its own values afterwards. Without a hub the
// quality flag is stored as false and is not written back.
OffscreenRenderContext::OffscreenRenderContext(FrameExport& r)
    : m_render(r)
    , m_exportRendering(r.view.exportRendering)
    , m_figureImageRendering(r.view.figureImageRendering)
    , m_thumbnailMode(r.view.thumbnailMode)
    , m_translucentFigures(r.frames.translucentFigures)
    , m_playing(r.view.playingSnapshot)
    , m_previewFrame(r.view.previewFrameShown)
    , m_fxPreview(r.view.fxPreviewShown)
    , m_cameraPreview(r.view.cameraPreviewShown)
    , m_resolveInBetweens(r.resolveInBetweens)
    , m_frame(r.view.drawnFrame)
    , m_frameOffset(r.view.drawnFrameOffset)
    , m_layer(r.view.drawnLayer)
    , m_sceneWidth(r.view.sceneWidth)
    , m_sceneHeight(r.view.sceneHeight)
    , m_targetOrigin(r.view.targetOrigin)
    , m_cameraOffset(r.view.cameraOffset)
    , m_exportScale(r.view.exportScale)
    , m_cameraZoom(r.view.cameraZoom)
    , m_cameraRotation(r.view.cameraRotation)
    , m_insideClip(clipsOf(r).insideClip)
    , m_clipWarpActive(clipsOf(r).clipWarpActive)
    , m_clipTransform(clipsOf(r).clipTransform)
    , m_parentClipTransforms(clipsOf(r).parentClipTransforms)
    , m_selection(r.frames.selectionSnapshot)
    , m_previewScale(r.view.previewScale)
    , m_images(r.frames.offscreenImages)
    , m_imageGroups(r.frames.offscreenImageGroups)
    , m_clips(r.frames.offscreenClips)
    , m_highQuality(r.hub && r.hub->display().highQuality) {}

void OffscreenRenderContext::restore() {
    FrameExport& r = m_render;
    r.view.exportRendering = m_exportRendering;
    r.view.figureImageRendering = m_figureImageRendering;
    r.view.thumbnailMode = m_thumbnailMode;
    r.frames.translucentFigures = m_translucentFigures;
    r.view.playingSnapshot = m_playing;
    r.view.previewFrameShown = m_previewFrame;
    r.view.fxPreviewShown = m_fxPreview;
    r.view.cameraPreviewShown = m_cameraPreview;
    r.resolveInBetweens = m_resolveInBetweens;
    r.view.drawnFrame = m_frame;
    r.view.drawnFrameOffset = m_frameOffset;
    r.view.drawnLayer = m_layer;
    r.view.sceneWidth = m_sceneWidth;
    r.view.sceneHeight = m_sceneHeight;
    r.view.targetOrigin = m_targetOrigin;
    r.view.cameraOffset = m_cameraOffset;
    r.view.exportScale = m_exportScale;
    r.view.cameraZoom = m_cameraZoom;
    r.view.cameraRotation = m_cameraRotation;
    clipsOf(r).insideClip = m_insideClip;
    clipsOf(r).clipWarpActive = m_clipWarpActive;
    clipsOf(r).clipTransform = m_clipTransform;
    clipsOf(r).parentClipTransforms = m_parentClipTransforms;
    // Copied and not moved out, so the stored state stays whole and a second restore writes the
    // same values.
    r.frames.selectionSnapshot = m_selection;
    r.view.previewScale = m_previewScale;
    // Only the pointers to the lists come back, not their contents, so the lists they name must
    // still exist.
    r.frames.offscreenImages = m_images;
    r.frames.offscreenImageGroups = m_imageGroups;
    r.frames.offscreenClips = m_clips;
    if (r.hub)
        r.hub->display().highQuality = m_highQuality;
}
