#pragma once

#include "render/CanvasTargets.h"
#include "render/ClipMasks.h"
#include "render/EffectPrograms.h"
#include "render/EffectView.h"
#include "render/ExportTargets.h"
#include "render/FigureFxPasses.h"
#include "render/FrameView.h"
#include "render/GroupPasses.h"
#include "render/GroupWarp.h"
#include "render/InkBufferCache.h"
#include "render/InkMeshCache.h"
#include "render/PainterTargets.h"
#include "render/PixmapTextureCache.h"
#include "render/SceneFxPasses.h"
#include "render/StampLayoutCache.h"

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QColor;
class QImage;
class QPainter;
class QPainterPath;
class QPoint;
class QPointF;
class QRect;
class GradientData;
struct DrawingAnchorMapping;
struct FillPaintData;
struct FillTextureSettings;
struct StrokeBrushSettings;
class Figure;
struct Segment;
struct CameraSpaceMapping;
struct ParticleBatch;
struct ParticleGLState;
class FrameSurface;
class CanvasDrawing;
class FrameRenderer;
class Hub;

// The fill-texture cache key: colour mode, texture id and (tinted textures
// only) the tint colour.
std::uint64_t fillTextureCacheKey(int textureId, const QColor& tint, bool tintFlag);

// Builds a program from its GLSL 1.50 texts, else its 1.20 texts; an existing
// program is left alone. False, with the program null, when neither links.
bool buildFallbackProgram(const QByteArray& vertex150, const QByteArray& vertex120,
                          std::unique_ptr<QOpenGLShaderProgram>& program,
                          const QByteArray& fragment150, const QByteArray& fragment120,
                          bool* linked150);

// How a texture composite is masked: by the soft mask (its texture, or its
// samples where the coverage of that serial has them), else by the stencil
// clip when its target carries the one in force.
struct TextureCompositeMask {
    bool soft = false;
    GLuint texture = 0;
    int serial = 0;
    bool stencilClip = false;
};

// The canvas's OpenGL drawing: its programs, buffers, GPU caches and the ink
// renderer. The canvas widget holds one and draws through it; of the widget
// it knows only the GL surface, whose context its GL objects live in, where
// a painter draws, the view it places the frame by, and what its passes ask
// the canvas to draw.
class CanvasRenderer {
public:
    using ProgramPtr = std::unique_ptr<QOpenGLShaderProgram>;

    // The hub is read through its owner's pointer to it, which may change.
    CanvasRenderer(FrameSurface& surface, const FrameView& view, Hub* const& hub,
                   CanvasDrawing& canvas);
    ~CanvasRenderer();

    FrameSurface& glSurface() const { return surface; }
    const FrameView& frameView() const { return view; }
    // The hub whose scene is drawn; null without one.
    Hub* sceneHub() const { return hub; }
    CanvasDrawing& canvasDrawing() const { return canvas; }
    // The frame renderer built over this one, which sets it: the clip masks
    // and groups draw their segments through its figure pass.
    FrameRenderer* frameRenderer = nullptr;

    // ---- Placing the frame (render/CanvasRendererView.cpp) ---------------------------------

    // Sets the painter to draw scene coordinates where the view, the export
    // or the image render puts them, inside the clips being drawn; viewOnly
    // leaves the camera framing and the clips out.
    void applyViewTransform(QPainter& painter, bool viewOnly) const;
    // The placements of the clips being drawn, outermost first.
    void applyGroupPlacements(QPainter& painter) const;
    // The scale of the clip being drawn (1 outside a clip).
    double clipContextScale() const;
    // The hub's high-quality switch.
    bool highQualityEnabled() const;
    // The window's device pixel ratio with high quality on, else 1.
    double renderDevicePixelRatio() const;
    // The view the effect passes scale, turn and time their effects by.
    EffectView effectView() const;

    PainterTargets& painterTargets() { return targets; }
    const PainterTargets& painterTargets() const { return targets; }

    // ---- Native painting (render/CanvasRendererBridge.cpp) ---------------------------------

    static bool isOpenGLPainter(QPainter& painter);
    // Scene coordinates through the painter's device transform into the
    // normalised device coordinates of the current viewport.
    static QMatrix4x4 sceneToNdcMatrix(QPainter& painter);
    // A scene point through the painter's device transform into the
    // normalised device coordinates of the current viewport.
    static QPointF scenePointToNdc(QPainter& painter, const QPointF& point);
    // Every QPainter drawing path calls this before it paints.
    void endNativePaintingIfActive(QPainter& painter);
    // A GPU renderer began native painting and left it open for the next draws.
    bool nativePaintingActive = false;
    // An export render is drawing, into the export targets.
    bool exporting = false;
    // Records an export failure for the export's message (the last one wins).
    void reportExportError(const QString& message);
    // What went wrong in the last export render; empty when nothing did.
    QString lastExportError;
    // ---- Texture composite (render/CanvasRendererComposite.cpp) ---------------------------

    // Composites a premultiplied texture (source: the size it crops from)
    // over the framebuffer of that size, which the painter draws into.
    void compositeTexture(QPainter& painter, GLuint texture, float alpha, GLuint framebuffer,
                          const QSize& size, const TextureCompositeMask& mask, const QSize& source);
    void setTextureCrop(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight);
    // Draws the texture bound to unit 0 over the whole bound target, unmasked,
    // with the blend and scissor state the caller set.
    void drawBoundTexture(float alpha, int targetWidth, int targetHeight, int sourceWidth,
                          int sourceHeight);
    // The stencil test of a target's clip, on or off.
    static void applyStencilClip(bool on);

    // Runs make while target is missing, inside the painter's native section.
    void makeTargetUnder(QPainter& painter, const std::unique_ptr<QOpenGLFramebufferObject>& target,
                         const std::function<void()>& make);

    // The canvas's own targets, and those of exports and thumbnails.
    CanvasTargets canvasTargets;
    ExportTargets exportTargets;

    // ---- Programs (render/CanvasRendererPrograms.cpp); each wants the context current ----

    // Builds the programs still missing.
    void buildPrograms();
    // Makes the GL resources exist, through the canvas's initGL; true when a
    // context, blit, the composite program and a stamp program are there.
    bool ensureGLInitialized();
    void drawFullscreenQuad(QOpenGLShaderProgram* program);
    // The programs, buffers and GPU caches go with the context.
    void releaseGLObjects();
    // Every target, painter and GL object the renderer made, before its
    // context goes; context current.
    void releaseGLResources();
    bool ensureSolidMaskProgram();
    bool ensureAlphaToGrayProgram();
    bool ensureCoverageProgram();
    bool ensureScreenCopyProgram();
    bool ensureMaskThresholdProgram();
    // Rebuilds the stamp programs, without the instanced forms when asked
    // (the CPU-expanded quads then draw every dab).
    void releaseStampPrograms();
    void buildStampPrograms(bool tryInstanced);
    void buildStampAnchorProgram();
    bool buildInkProgram();
    void buildInkPlainProgram();
    bool setupInkMeshBuffers();
    bool setupStampInstanceBuffers();
    bool setupStampLegacyBuffers();
    bool setupStampAnchorBuffers();

    ProgramPtr textureCompositeProgram;
    bool textureCompositeIs150 = false;
    std::unique_ptr<QOpenGLBuffer> quadVbo;
    std::unique_ptr<QOpenGLVertexArrayObject> quadVao;
    ProgramPtr solidMaskProgram;
    std::unique_ptr<QOpenGLVertexArrayObject> solidMaskVao;
    std::unique_ptr<QOpenGLBuffer> solidMaskVbo, solidMaskIbo;
    int solidMaskPosLocation = -1;
    int solidMaskSceneToNdcLocation = -1;
    ProgramPtr alphaToGrayProgram;
    // Textured mesh vertices (x, y in normalised device coordinates, u, v).
    std::unique_ptr<QOpenGLBuffer> alphaMaskVbo;
    std::unique_ptr<QOpenGLVertexArrayObject> alphaMaskVao;
    ProgramPtr screenCopyProgram;
    ProgramPtr maskThresholdProgram;
    ProgramPtr coverageResolveProgram;
    std::unique_ptr<QOpenGLVertexArrayObject> coverageVao;
    std::unique_ptr<QOpenGLBuffer> coverageVbo;
    bool coverageProgramFailed = false;
    ProgramPtr stampProgram;
    bool stampProgramInstanced = false;
    bool instancedStampsAvailable = false;
    std::unique_ptr<QOpenGLVertexArrayObject> stampVao;
    std::unique_ptr<QOpenGLBuffer> stampCornerVbo, stampInstanceVbo, stampLegacyVbo;
    ProgramPtr stampAnchorProgram;
    bool gpuAnchorPlacementAvailable = false;
    std::unique_ptr<QOpenGLVertexArrayObject> stampAnchorVao;
    std::unique_ptr<QOpenGLBuffer> stampAnchorVbo;
    ProgramPtr inkProgram;
    std::unique_ptr<QOpenGLVertexArrayObject> inkVao;
    InkProgramLocations inkLocations;
    // Plain colours only, one per vertex: null where GLSL 150 is missing.
    ProgramPtr inkPlainProgram;
    std::unique_ptr<QOpenGLVertexArrayObject> inkPlainVao;
    InkPlainLocations inkPlainLocations;
    // The plain program for draws neither placed nor warped: null where it
    // failed to build (those draws then take the plain program).
    ProgramPtr inkPlainDirectProgram;
    std::unique_ptr<QOpenGLVertexArrayObject> inkPlainDirectVao;
    InkPlainLocations inkPlainDirectLocations;
    EffectPrograms effectPrograms;

    // ---- Ink meshes (render/CanvasRendererInk.cpp)
    // ---------------------------------------------------------------------

    // Draws a mesh into the painter's GL target; false when nothing was drawn
    // (the caller then paints with QPainter). ownerKey is a RenderCacheKey.
    bool drawInkMesh(QPainter& painter, const InkMesh& mesh, const QColor& color,
                     std::uint64_t ownerKey, int partKey, std::uint64_t contentHash,
                     std::uint64_t secondHash, const QMatrix4x4* modelToWorld,
                     const DrawingAnchorMapping* placement, const Segment* segment, int brushIndex,
                     const StrokeBrushSettings* brushSettings, bool warpMapped,
                     const GradientData* gradient, const QRectF* gradientRect,
                     const FillTextureSettings* fillTexture, const QColor* fillTextureColor,
                     const QPointF* fillTexturePivot, bool gradientUsesLocalPosition);
    // Draws a run of plain-coloured meshes of one owner in one draw, each in
    // its colour and in order, which leaves the pixels of drawing them one by
    // one. contentHash names the meshes; their GPU copy is kept while it and
    // the colours stay. False when this cannot be drawn so (the caller then
    // draws them one by one).
    bool drawInkBatch(QPainter& painter, const std::vector<const InkMesh*>& meshes,
                      const std::vector<QColor>& colours, std::uint64_t ownerKey, int partKey,
                      std::uint64_t contentHash, std::uint64_t secondHash,
                      const QMatrix4x4* modelToWorld, const DrawingAnchorMapping* placement,
                      const Segment* segment);
    // Fills a figure's outline (scene coordinates) through the ink renderer,
    // keeping the triangulated fill while the path stays the same.
    bool fillFigurePathGL(QPainter& painter, const Figure& figure, const QPainterPath& path,
                          const FillPaintData& fill, const QRectF& fillRect);
    // Drops the cached ink meshes of a figure (whole-figure and per-segment).
    void invalidateInkMeshes(int figureId);
    void invalidateInkMesh(int figureId, int segmentId);
    bool invalidateFillMesh(int figureId);
    // Moves a dragged figure's cached meshes instead of rebuilding them.
    void offsetInkMeshes(int figureId, const QPointF& delta, const Figure& figure);
    void reportInkFailure(const char* stage, std::uint64_t ownerKey, const QString& message);
    void reportInkDraw(std::uint64_t ownerKey, int indexCount, std::uint32_t vertexCount,
                       const QColor& color);
    // Draws buffers through the plain program onto the bound target, in the
    // colour given or, without one, in the colours the vertices carry.
    void drawPlainInkBuffers(QPainter& painter, InkBufferCache::Buffers& buffers, int indexCount,
                             const QColor* colour, const QMatrix4x4* modelToWorld,
                             const DrawingAnchorMapping* placement, const Segment* segment,
                             bool gpuWarp);

    // ---- Clip coverage (render/CanvasRendererCoverage.cpp); context current ----------------

    // Adds the samples of a multisampled mask pass (source, bound afterwards)
    // to the coverage: the first pass starts it, each next one is intersected
    // with it. False when the coverage cannot take it (the texture mask then serves).
    bool accumulateCoverage(GLuint source, int width, int height, bool first);
    // Writes the stencil from the coverage of the mask with that serial,
    // within rect (all of the viewport when empty); false when the coverage
    // does not match the bound target.
    bool stencilFromCoverage(const QRect& rect, int maskSerial);
    // Deletes the coverage textures and forgets the coverage.
    void releaseCoverageTargets();

    // Per-sample coverage of the clip mask: accumulations 0 and 1, then the gate,
    // each a multisample texture with its framebuffer.
    std::array<GLuint, 3> coverageTextures{};
    std::array<GLuint, 3> coverageFbos{};
    int coverageWidth = 0;
    int coverageHeight = 0;
    int coverageSamples = 0;
    int coverageIndex = 0;
    // No further coverage attempts (entry points or program missing).
    bool coverageUnsupported = false;
    // Size and samples of the last allocation that failed.
    std::array<int, 3> coverageFailedTriple{};
    // The coverage textures hold the samples of the mask with coverageSerial.
    bool coverageValid = false;
    int coverageSerial = 0;

    // ---- Offscreen target (render/CanvasRendererOffscreen.cpp) -------------------------------

    // offscreenFbo afterwards has the size (at least 1 x 1), multisampled at
    // high quality, or is null; context current.
    void ensureOffscreenFbo(int width, int height, bool highQuality);
    // Draws into the offscreen target, cleared to the background, and reads
    // it into out; false when the GL side cannot render.
    bool renderOffscreen(int width, int height, bool highQuality, const QColor& background,
                         const std::function<void(QPainter&)>& draw, QImage& out);
    void releasePreviewTarget();

    std::unique_ptr<QOpenGLFramebufferObject> offscreenFbo;
    QSize offscreenFboSize;
    int offscreenFboSamples = -1;

    // ---- Colour pick (render/CanvasRendererColorPick.cpp) -------------------------------------

    // The rendered canvas colour under a widget point (alpha 255); invalid
    // when nothing can be read.
    QColor pickColorAt(const QPoint& widgetPosition);

    // ---- Particles (render/CanvasRendererParticles.cpp) --------------------------------------

    // Draws particle batches (scene units) with the painter's transform.
    void drawParticleBatches(QPainter& painter, const std::vector<ParticleBatch>& batches,
                             const CameraSpaceMapping& mapping);
    // Draws particle batches into the target, placed by the view, in the
    // camera's space where the camera frames the scene.
    void drawEffectParticles(QOpenGLFramebufferObject& target,
                             const std::vector<ParticleBatch>& batches);
    // The instanced GL route of the particle renderer: set up once per context;
    // false sends every batch to the painter route.
    bool initParticleRenderer();
    // False (with no GL state touched) when the batch must go the painter route.
    bool drawParticleBatchGL(QPainter& painter, const ParticleBatch& batch,
                             const CameraSpaceMapping& clip);
    // The sheet texture of the batch's sprite, rebuilt when the sprite's revision changed.
    QOpenGLTexture* particleTexture(const ParticleBatch& batch);
    // Drops the particle renderer's GL objects; its context must be current.
    void releaseParticleRenderer();
    // The particle renderer's programs, buffers and sprite textures.
    std::unique_ptr<ParticleGLState> particleGL;

    // ---- Textures (render/CanvasRendererTextures.cpp) ------------------------------------

    QOpenGLTexture* stampTipTexture(int tipId);
    QOpenGLTexture* tileBrushTexture(int brushId);
    QOpenGLTexture* fillTextureForGL(int textureId, const QColor& tint, bool tintFlag);
    // A user stamp changed or went away: its tip texture is built again.
    void invalidateBrushTexture(int tipId);

    // ---- GPU caches ------------------------------------------------------------------------

    std::unordered_map<std::uint64_t, InkMeshCacheEntry> inkMeshCache;
    std::unordered_map<std::uint64_t, InkMeshCacheEntry> fillMeshCache;
    InkBufferCache inkBuffers;
    InkRenderCounters inkCounters;
    std::unordered_map<std::uint64_t, StampLayoutEntry> stampLayoutCache;
    std::unordered_map<int, std::shared_ptr<QOpenGLTexture>> stampTipTextureCache;
    std::unordered_map<int, std::shared_ptr<QOpenGLTexture>> tileBrushTextureCache;
    std::unordered_map<std::uint64_t, std::shared_ptr<QOpenGLTexture>> fillTextureCache;
    PixmapTextureCache pixmapTextureCache;

    // ---- Stamps (render/CanvasRendererStamps.cpp) -------------------------------------------

    // True when drawn or when there was nothing to draw; false when the GPU
    // cannot draw it (the caller then uses paintStampMesh).
    bool drawStamps(QPainter& painter, const InkStrokeMesh& mesh, int brushIndex, int figureKey,
                    int segmentKey, bool warp);
    void setStampUniforms(const DabStyle& params);
    void uploadStampInstances(const InkStrokeMesh& mesh, StampLayoutEntry& entry, bool rebuild);
    void uploadStampQuads(const InkStrokeMesh& mesh, StampLayoutEntry& entry, bool rebuild);
    void clearStampCache();
    void invalidateStampCache(int figureKey);

    // ---- Group warp on the GPU (render/CanvasRendererWarp.cpp) -------------------------------

    // The current chain fits the GPU: no skin warp and at most 3 levels.
    bool groupWarpChainOnGpu() const;
    bool ensureWarpSpineTexture();
    void setGroupWarpUniforms(QOpenGLShaderProgram* program, bool enable);
    std::uint64_t groupWarpChainHash() const;
    // (mesh key x FNV prime) XOR serial of the current warp.
    std::uint64_t groupWarpIdentity() const;

    // The warp of the clip being drawn, linked to its enclosing clip's warp.
    GroupWarpData groupWarp;
    // The current warp chain's spines, two RGBA32F texels a sample.
    std::unique_ptr<QOpenGLTexture> warpSpineTexture;
    std::uint64_t warpSpineHash = 0;
    std::vector<std::pair<int, int>> warpSpineLayout;
    int warpSpineSampleCount = 0;
    int warpSpineSourceSamples = 0;

    ClipMasks clipMasks;
    GroupPasses groupPasses;
    // The figure, layer and scene effects.
    FigureFxPasses figureFx;
    SceneFxPasses sceneFx;

private:
    FrameSurface& surface;
    const FrameView& view;
    Hub* const& hub;
    CanvasDrawing& canvas;
    PainterTargets targets;
};
