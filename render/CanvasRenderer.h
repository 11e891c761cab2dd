#pragma once

#include "render/EffectPrograms.h"
#include "render/GroupWarp.h"
#include "render/InkBufferCache.h"
#include "render/InkMeshCache.h"
#include "render/PixmapTextureCache.h"
#include "render/StampLayoutCache.h"

#include <QOpenGLBuffer>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QColor;
class QOpenGLWidget;

// The fill-texture cache key: colour mode, texture id and (tinted textures
// only) the tint colour.
std::uint64_t fillTextureCacheKey(int textureId, const QColor& tint, bool tintFlag);

// Builds a program from its GLSL 1.50 texts, else its 1.20 texts; an existing
// program is left alone. False, with the program null, when neither links.
bool buildFallbackProgram(const QByteArray& vertex150, const QByteArray& vertex120,
                          std::unique_ptr<QOpenGLShaderProgram>& program,
                          const QByteArray& fragment150, const QByteArray& fragment120,
                          bool* linked150);

// The canvas's OpenGL drawing: its programs, buffers and GPU caches. The
// canvas widget holds one and draws through it; of the widget it knows only
// the GL surface, whose context its GL objects live in.
class CanvasRenderer {
public:
    using ProgramPtr = std::unique_ptr<QOpenGLShaderProgram>;

    explicit CanvasRenderer(QOpenGLWidget& surface)
        : surface(surface) {}

    // ---- Programs (render/CanvasRendererPrograms.cpp); each wants the context current ----

    // Builds the programs still missing.
    void buildPrograms();
    void drawFullscreenQuad(QOpenGLShaderProgram* program);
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

    // ---- Stamp layouts (render/CanvasRendererStamps.cpp) ------------------------------------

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

private:
    QOpenGLWidget& surface;
};
