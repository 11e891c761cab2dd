#pragma once

#include "render/ClipMaskState.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class CanvasDrawing;
class FigurePass;
class CanvasRenderer;
class Image;
class QOpenGLTexture;
struct Segment;

// Clip scopes: a segment with `ClipToParent` is drawn only inside its clip
// host's shape, through the group framebuffer, the soft-isolation layer or a
// stencil clip. The masks are drawn by the figure pass into targets of their own.
class ClipMasks {
public:
    using FramebufferPtr = std::unique_ptr<QOpenGLFramebufferObject>;

    ClipMasks(CanvasRenderer& renderer, CanvasDrawing& canvas);

    // Opens a clip scope for a segment with `ClipToParent`: true when the caller
    // must draw the segment and then call endClip; false leaves the previous mask
    // in force and the segment is drawn unclipped.
    bool beginClip(QPainter& painter, Figure& figure, const Segment& segment, bool previewFlag);
    void endClip(QPainter& painter);
    // Makes the texture the active mask (0 clears it).
    void setClipMask(GLuint texture, bool coverageBelongs);
    bool beginSoftIsolate(QPainter& painter);
    // The host followed by its enclosing clips-children ancestors (at most 8).
    static std::vector<int> clipChainIds(const Figure& figure, int hostId);
    void drawMaskSegment(Figure& figure, const Segment& segment, bool previewFlag, bool fillOnly);
    // Inside a soft-isolation scope: the segment's own content drawn alone into
    // the isolation layer, which endClip composites through the mask.
    void drawSoftIsolatedSegment(QPainter& painter, Figure& figure, const Segment& segment,
                                 bool tintPass, bool outlinePass, bool previewFlag);

    // ---- Mask passes (render/ClipMasksCoverage.cpp) ------------------------------------

    bool buildClipMask(QPainter& painter, Figure& figure, const Segment& host, bool previewFlag,
                       bool ignoreFillOnly);
    bool buildNestedClipMask(QPainter& painter, Figure& figure, const Segment& host,
                             bool previewFlag, bool ignoreFillOnly);
    bool buildImageClipMask(QPainter& painter, Figure& figure, const Segment& host);
    bool intersectClipMask();
    bool applyStencilClip(QPainter& painter, const QRectF& sceneRect, bool keepNative);
    // The stencil clip on where it was made for that framebuffer, off elsewhere.
    void applyStencilForTarget(GLuint framebuffer) const;
    // The image's texture (the pixmap texture cache's, made again when the
    // pixmap changes); null when the image has no pixmap.
    QOpenGLTexture* imageTexture(Image& image);
    // Deletes the clip and soft-isolation targets and forgets the mask state;
    // context current.
    void releaseClipTargets();

    bool maskActive = false;
    GLuint maskTexture = 0;
    int maskSerial = 0;
    // Why the last clip scope did not open (null when it did); for diagnosis only.
    const char* lastClipFailure = nullptr;
    std::vector<ClipMaskState> clipStack;
    bool stencilClipActive = false;
    GLuint stencilClipFbo = 0;
    QRect stencilClipRect;
    bool softIsolateActive = false;
    bool inClipChildContentPass = false;
    FramebufferPtr softIsolateFbo;
    std::unique_ptr<QOpenGLPaintDevice> softIsolatePaintDevice;
    std::unique_ptr<QPainter> softIsolatePainter;
    QSize softIsolateSize;
    // Mask passes: the clip host's chain drawn, intersected and resolved.
    FramebufferPtr clipStencilFbo, clipMaskFbo, clipScratchFbo;
    FramebufferPtr nestedClipStencilFbo, nestedClipMaskFbo;
    std::unique_ptr<QOpenGLPaintDevice> clipMaskPaintDevice;
    std::unique_ptr<QPainter> clipMaskPainter;
    QSize clipMaskPainterSize;
    bool covPass = false;
    bool buildingNestedCoverageMask = false;
    bool nestedMaskSegmentPass = false;
    bool allowNested = false;
    int covRegion = -1;
    bool maskFillOnly = false;
    bool fillOnlyHostPass = false;

private:
    // The painter on a paint device of that size at the ratio, made again
    // when the size changed.
    static void fitTargetPainter(std::unique_ptr<QOpenGLPaintDevice>& device,
                                 std::unique_ptr<QPainter>& painter, QSize& madeSize, QSize size,
                                 double ratio);
    // The host's chain drawn shape by shape and multiplied into one mask.
    bool clipMaskPass(QPainter& painter, Figure& figure, const Segment& host, bool previewFlag,
                      bool ignoreFillOnly, bool nested);
    // What draws the masks' segments: the frame renderer's figure pass.
    FigurePass& figures() const;

    CanvasRenderer& renderer;
    CanvasDrawing& canvas;
};
