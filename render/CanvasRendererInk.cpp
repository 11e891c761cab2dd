// The GPU ink-mesh renderer: drawing strokes and fills as triangle meshes,
// its mesh caches and the "[InkGL]" diagnostics.
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "render/CanvasRenderer.h"

#include "brushes/BrushIdKinds.h"
#include "brushes/BrushTexturePixmaps.h"
#include "geometry/DrawingAnchorMapping.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "model/HashCombine.h"
#include "model/Segment.h"
#include "model/StrokeBrushSettings.h"
#include "render/FigureModelMatrix.h"
#include "render/FrameSurface.h"
#include "render/GLDiagnostics.h"
#include "strokes/FillMesh.h"
#include "strokes/InkMeshBounds.h"
#include "strokes/ShaderUniforms.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QSet>

#include <cmath>
#include <numbers>
#include <string_view>

namespace {

// A batched vertex: x, y and a colour's four components.
constexpr int kInkBatchStride = 6 * sizeof(float);

// A plain colour at full alpha leaves what blending it over the target
// (source plus destination times zero) leaves, so its draw goes without the
// blend, whose per-sample arithmetic a software rasteriser pays for. The
// callers draw with blending on, as before.
class PlainInkBlend {
public:
    // A translucent colour stores a null pointer here, and both ends of the guard then do nothing.
    // The class holds the one pointer instead of a separate flag.
    PlainInkBlend(QOpenGLFunctions* gl, bool opaque)
        : m_gl(opaque ? gl : nullptr) {
        if (m_gl)
            m_gl->glDisable(GL_BLEND);
    }
    // Blending is switched on without asking what it was before, so an opaque guard belongs where
    // the caller has already enabled GL_BLEND. It has to outlive the draw call it covers.
    ~PlainInkBlend() {
        if (m_gl)
            m_gl->glEnable(GL_BLEND);
    }
    // A copy would run the destructor a second time and bring blending back before the first
    // guard's draw is over.
    PlainInkBlend(const PlainInkBlend&) = delete;
    PlainInkBlend& operator=(const PlainInkBlend&) = delete;

private:
    QOpenGLFunctions* m_gl;
};

// How an owner key reads in the log.
QString ownerText(std::uint64_t key) {
    using RenderCacheKey::InkOwner;
    // The figure id is read up front, but it is printed just for the figure, segment and fill
    // owners. The others are named by their kind alone.
    const int figure = RenderCacheKey::figureIdOf(key);
    switch (RenderCacheKey::ownerOf(key)) {
    case InkOwner::Figure:
        return QString::number(figure);
    case InkOwner::Segment:
        // The low 24 bits of a segment key are the segment's id, so a key of figure 12 whose low
        // bits are 0x000005 reads "12/segment 5".
        return QStringLiteral("%1/segment %2").arg(figure).arg(int(key & 0xFFFFFFu));
    case InkOwner::FigureFill:
        return QStringLiteral("%1/fill").arg(figure);
    case InkOwner::LiveStroke:
        return QStringLiteral("live-stroke");
    case InkOwner::SegmentPreview:
        return QStringLiteral("segment-preview");
    case InkOwner::BrushPreview:
        return QStringLiteral("brush-preview");
    // None shares the return after the switch with a value that matches no case, so a key always
    // gets some text.
    case InkOwner::None:
        break;
    }
    return QStringLiteral("none");
}

// Flattens an anchor mapping into uniforms as two frames, a root with a tangent and a normal in
// local space and the same three in world space, plus the source length and the scale. Both
// callers pass a mapping they have already found valid; the segment may be null. Doubles narrow to
// float here.
InkPlacementUniforms placementUniforms(const DrawingAnchorMapping& mapping,
                                       const Segment* segment) {
    InkPlacementUniforms u;
    const DrawingAnchorBasis basis = mapping.basis();
    u.active = 1;
    u.sourceRoot = QVector2D(mapping.localStart);
    u.sourceTangent = QVector2D(basis.localAxis);
    u.sourceNormal = QVector2D(basis.localNormal);
    u.sourceLength = float(basis.localLength);
    u.targetRoot = QVector2D(mapping.worldStart);
    u.targetTangent = QVector2D(basis.worldAxis);
    u.targetNormal = QVector2D(basis.worldNormal);
    u.uniformScale = float(mapping.scale);
    // Without a segment the factor is 1, which leaves the thickness across the stroke as it is.
    u.crossFactor = segment ? float(segment->drawingThicknessFactor()) : 1.0f;
    u.flipH = mapping.flipH ? 1 : 0;
    u.flipV = mapping.flipV ? 1 : 0;
    // The three taper values are filled in just for a segment that has a taper. Otherwise the
    // struct's own defaults go to the shader.
    if (segment && segment->hasTaper()) {
        u.taperActive = 1;
        u.taperStart = float(segment->taperStart());
        u.taperMiddle = float(segment->taperMiddle());
        u.taperEnd = float(segment->taperEnd());
    }
    return u;
}

// The outline relative to the figure's position, to 1/4096 of a pixel: a
// figure that only moves keeps its triangulation, which is drawn at its place.
std::uint64_t figureSpacePathHash(const QPainterPath& path, const QPointF& origin) {
    std::uint64_t h = HashCombine::kSeed;
    // The count and each element's type go in along with the coordinates, so a line and a curve
    // point at the same place give different input to the hash.
    HashCombine::add(h, path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        HashCombine::add(h, int(element.type));
        // An element at x 100.25 in a figure at x 100 gives 0.25 * 4096 = 1024. After both move by
        // 10 it is 110.25 - 110, again 1024, so the hash holds. Rounding absorbs the tiny
        // differences that subtracting large coordinates leaves. Negative results wrap in the
        // unsigned cast, which is well defined and repeatable.
        HashCombine::add(h, std::uint64_t(std::llround((element.x - origin.x()) * 4096.0)));
        HashCombine::add(h, std::uint64_t(std::llround((element.y - origin.y()) * 4096.0)));
    }
    return h;
}

} // namespace

void CanvasRenderer::reportInkFailure(const char* stage, std::uint64_t ownerKey,
                                      const QString& message) {
    // With diagnostics off nothing is built or remembered, so a failure first met then can still
    // be logged after they are turned on.
    if (!inkGlDebugEnabled())
        return;
    // The set is static, so it is shared by all renderers of the process and lasts as long as it
    // does. A failure that comes back each frame is logged once per combination of stage, owner
    // and message.
    static QSet<QString> reported;
    const QString text =
        QStringLiteral("%1:%2:%3").arg(QLatin1String(stage)).arg(ownerKey).arg(message);
    if (reported.contains(text))
        return;
    reported.insert(text);
    // A picture painted on the CPU (thumbnails, raster passes) draws its ink
    // there: that is the normal path, not a failure.
    const bool rasterPath = std::string_view(stage) == "painter";
    // By the last call both templates have just %2 and %3 left, and arg fills the lowest remaining
    // markers first, so the raster text works without a %1. Passing both strings in one call also
    // keeps a percent sign in the first from being read as a marker for the second.
    inkGlLog((rasterPath
                  ? QStringLiteral("[InkGL] raster path fig=%2 %3")
                  : QStringLiteral("[InkGL] FAIL stage=%1 fig=%2 %3").arg(QLatin1String(stage)))
                 .arg(ownerText(ownerKey), message));
}

// Draws one mesh as indexed triangles. The checks come before any painter state changes, and false
// means that no draw call was made, so the caller can take another route. True means the draw was
// issued, even if glGetError then reports something. Native painting is left open afterwards for
// the next mesh, so it has to be ended before ordinary QPainter drawing, as drawParticleBatches
// does.
bool CanvasRenderer::drawInkMesh(QPainter& painter, const InkMesh& mesh, const QColor& color,
                                 std::uint64_t ownerKey, int partKey, std::uint64_t contentHash,
                                 std::uint64_t secondHash, const QMatrix4x4* modelToWorld,
                                 const DrawingAnchorMapping* placement, const Segment* segment,
                                 int brushIndex, const StrokeBrushSettings* brushSettings,
                                 bool warpMapped, const GradientData* gradient,
                                 const QRectF* gradientRect, const FillTextureSettings* fillTexture,
                                 const QColor* fillTextureColor, const QPointF* fillTexturePivot,
                                 bool gradientUsesLocalPosition) {
    if (mesh.isEmpty()) {
        reportInkFailure("mesh", ownerKey, QStringLiteral("empty mesh"));
        return false;
    }
    // warpMapped says that the vertices already carry the warp. The nested call below passes true,
    // so this block is not entered again and gpuWarp stays off there; otherwise the points would
    // be warped twice.
    if (!warpMapped && groupWarp.active && !groupWarpChainOnGpu()) {
        // A skin warp or a deep chain: the vertices are warped here instead.
        InkMesh mapped = mesh;
        // The vertices are a flat x, y, x, y list. Testing i + 1 against the size also copes with
        // an empty list, where subtracting 1 from the unsigned size would wrap round.
        for (std::size_t i = 0; i + 1 < mapped.vertices.size(); i += 2) {
            const QPointF p = mapGroupWarpPointNested(
                groupWarp, QPointF(mapped.vertices[i], mapped.vertices[i + 1]));
            mapped.vertices[i] = float(p.x());
            mapped.vertices[i + 1] = float(p.y());
        }
        // The warped vertices differ from the mesh's own under the same content hash. Mixing in
        // the warp's identity, the vertex count and the two end points makes the buffer cache see
        // a new mesh when the warp changes.
        std::uint64_t hash = contentHash;
        HashCombine::add(hash, std::uint64_t(mapped.vertexCount()));
        HashCombine::add(hash, groupWarpIdentity());
        if (mapped.vertexCount() > 0) {
            const QPointF first = mapped.vertex(0);
            const QPointF last = mapped.vertex(mapped.vertexCount() - 1);
            for (double v : {first.x(), first.y(), last.x(), last.y()})
                HashCombine::add(hash, v);
        }
        // The gradient rectangle and the texture pivot are taken again from the warped vertices,
        // so that both follow the shape as it is drawn. Warped bounds from (10, 20) to (30, 60)
        // put the pivot at (20, 40).
        const QRectF mappedRect = meshBounds(mapped);
        QPointF mappedPivot;
        // Bounds without width or height, such as those of a mesh squeezed into a line, count as
        // empty, and the caller's pivot is kept.
        if (fillTexturePivot)
            mappedPivot = mappedRect.isEmpty() ? *fillTexturePivot : mappedRect.center();
        // The mesh, rectangle and pivot passed on are locals of this block. They stay alive
        // because the nested call returns before the block ends.
        return drawInkMesh(painter, mapped, color, ownerKey, partKey, hash, secondHash, nullptr,
                           nullptr, nullptr, brushIndex, brushSettings, true, gradient,
                           gradientRect ? &mappedRect : nullptr, fillTexture, fillTextureColor,
                           fillTexturePivot ? &mappedPivot : nullptr, false);
    }
    if (!targets.canUseGL(painter)) {
        reportInkFailure("painter", ownerKey,
                         QStringLiteral("device=%1 glBacked=%2")
                             .arg(paintDeviceKind(painter), isOpenGLPainter(painter)
                                                                ? QStringLiteral("yes")
                                                                : QStringLiteral("no")));
        return false;
    }
    if (!inkProgram || !inkProgram->isLinked()) {
        reportInkFailure("shader", ownerKey,
                         inkProgram ? QStringLiteral("link failed")
                                    : QStringLiteral("null program"));
        return false;
    }
    if (!setupInkMeshBuffers()) {
        reportInkFailure("vao", ownerKey, QStringLiteral("VAO/VBO/IBO setup failed"));
        return false;
    }
    // A location of -1 means the linked program has no such name. These three are required:
    // without them the vertices could not be fed or would land in the wrong place. Other uniforms
    // may be absent, since setUniformValue ignores -1.
    if (inkLocations.position < 0 || inkLocations.sceneToNdc < 0 || inkLocations.modelToWorld < 0) {
        reportInkFailure("attrib", ownerKey, QStringLiteral("shader locations missing"));
        return false;
    }
    // A valid placement rules out the shader's warp, and so do vertices warped on the CPU. The
    // shader therefore applies at most one of the two.
    const bool placed = placement && placement->valid;
    const bool gpuWarp = !warpMapped && !placed && groupWarp.active;
    // The texture is secured before native painting begins, so a failure here leaves the painter
    // as it was.
    if (gpuWarp && !ensureWarpSpineTexture()) {
        reportInkFailure("warp", ownerKey, QStringLiteral("rubber spine texture unavailable"));
        return false;
    }

    // The buffers belong to the surface's context, which has to be current before acquire may
    // upload. The comparison saves a needless switch when several meshes are drawn in a row.
    if (QOpenGLContext::currentContext() != surface.context())
        surface.makeCurrent();
    bool uploaded = false;
    // Owner and part name the buffers, and the two hashes tell whether they still hold this mesh.
    // Code that changes vertices without changing the hashes has to make the cache forget them, as
    // offsetInkMeshes does.
    InkBufferCache::Buffers* buffers =
        inkBuffers.acquire(ownerKey, partKey, contentHash, secondHash, mesh, *inkVao, uploaded);
    if (!buffers) {
        reportInkFailure("upload", ownerKey, QStringLiteral("GPU buffer upload failed"));
        return false;
    }
    if (uploaded)
        ++inkCounters.uploads;

    // Native painting is opened before the target is bound and the blend state set, because
    // opening it lets Qt flush its own drawing and alter GL state. The flag keeps a run of meshes
    // from opening it again.
    if (!nativePaintingActive) {
        painter.beginNativePainting();
        nativePaintingActive = true;
    }
    const PainterTarget target = targets.painterTargetFramebuffer(painter);
    targets.bindPainterTarget(target, painter);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glEnable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    // The factors suit colours already multiplied by their alpha: the result is the source plus
    // the target times one minus the source alpha. Half-transparent red (0.5, 0, 0, 0.5) over
    // white gives (1, 0.5, 0.5, 1).
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const int indexCount = int(mesh.indices.size()); // what the index buffer holds

    QOpenGLTexture* tile = isTextureBrushId(brushIndex) ? tileBrushTexture(brushIndex) : nullptr;
    QOpenGLTexture* fill = nullptr;
    // The colour is required because the texture may be tinted with it. Without a colour, or with
    // an id of 0 or less, the mesh is drawn as if no texture had been asked for.
    if (fillTexture && fillTexture->textureId > 0 && fillTextureColor)
        fill = fillTextureForGL(fillTexture->textureId, *fillTextureColor,
                                fillTexture->tintWithFillColor);
    GradientUniforms gradientUniforms;
    // An empty rectangle gives a gradient nothing to span, so the uniforms keep their defaults and
    // the plain colour is used.
    if (gradient && gradientRect && !gradientRect->isEmpty())
        toGradientUniforms(*gradient, *gradientRect, gradientUniforms);
    // Ink in a single colour leaves here through the shorter program. Where that program is
    // missing, the full one below draws such ink too.
    if (inkPlainProgram && !tile && !fill && !gradientUniforms.active) {
        // The guard lives until the return below, so it covers the draw, and blending is on again
        // when the function is left.
        const PlainInkBlend blend(gl, color.alphaF() >= 1.0f);
        drawPlainInkBuffers(painter, *buffers, indexCount, &color, modelToWorld,
                            placed ? placement : nullptr, segment, gpuWarp);
        reportInkDraw(ownerKey, indexCount, mesh.vertexCount(), color);
        return true;
    }

    QOpenGLShaderProgram& program = *inkProgram;
    // The one vertex array points at this mesh's buffers.
    inkVao->bind();
    // setAttributeBuffer records the vertex buffer bound at that moment, so the bind has to come
    // first. The stride of 8 is two 4-byte floats, x and y.
    buffers->vertices.bind();
    program.setAttributeBuffer(inkLocations.position, GL_FLOAT, 0, 2, 8);
    // The index buffer's binding is stored in the bound vertex array, so this has to follow the
    // bind of inkVao.
    buffers->indices.bind();
    program.bind();

    const InkProgramLocations& l = inkLocations;
    program.setUniformValue(l.sceneToNdc, sceneToNdcMatrix(painter));
    // Placed ink gets the identity, because the anchor mapping itself leads from local to world
    // space and a model matrix would move the ink a second time.
    program.setUniformValue(l.modelToWorld, modelToWorld && !placed ? *modelToWorld : QMatrix4x4());
    program.setUniformValue("uColor", QVector4D(float(color.redF()), float(color.greenF()),
                                                float(color.blueF()), float(color.alphaF())));
    setGradientUniforms(&program, gradientUniforms);
    program.setUniformValue(l.gradUseLocalPos, gradientUsesLocalPosition ? 1 : 0);

    // Uniforms keep their values in the program between draws, so the switch is written for the
    // off case too. Otherwise a gradient fill drawn after a tiled stroke would still sample the
    // tile.
    program.setUniformValue("uUseTileBrush", tile ? 1 : 0);
    if (tile) {
        StrokeBrushSettings settings =
            brushSettings ? *brushSettings : StrokeBrushSettings(brushIndex);
        // The index is forced onto the copy, so that scale and rotation are worked out for the
        // brush whose tile is bound, even if the settings name another one.
        settings.brushIndex = brushIndex;
        // Each texture has a unit of its own: 1 for the warp spine, 2 for the tile, 3 for the
        // fill. The number given to bind and the one given to the sampler uniform have to agree.
        tile->bind(2);
        program.setUniformValue("uTileBrushTex", 2);
        program.setUniformValue("uTileBrushWorldScale", float(effectiveTileScale(settings)));
        // Rotations are held in degrees and sent in radians, so 90 becomes about 1.571.
        program.setUniformValue(l.tileBrushRotation,
                                float(effectiveRotation(settings) * std::numbers::pi / 180.0));
    }

    program.setUniformValue(l.useFillTexture, fill ? 1 : 0);
    if (fill) {
        // A factor of zero is taken as 1, since it would collapse the texture along that axis.
        // With a scale of 2, a scaleX of 0.5 sends 1 and a scaleX of 0 sends 2.
        const double sx = fillTexture->scaleX == 0.0 ? 1.0 : fillTexture->scaleX;
        const double sy = fillTexture->scaleY == 0.0 ? 1.0 : fillTexture->scaleY;
        fill->bind(3);
        program.setUniformValue(l.fillTextureTex, 3);
        program.setUniformValue(
            l.fillTextureColorMode,
            fillTextureColorMode(fillTexture->textureId, fillTexture->tintWithFillColor));
        program.setUniformValue(l.fillTexWorldScale, QVector2D(float(fillTexture->scale * sx),
                                                               float(fillTexture->scale * sy)));
        program.setUniformValue(l.fillTexRotation,
                                float(fillTexture->rotation * std::numbers::pi / 180.0));
        // Without a pivot the texture turns about the origin of the coordinates.
        program.setUniformValue(l.fillTexPivot,
                                fillTexturePivot ? QVector2D(*fillTexturePivot) : QVector2D());
        program.setUniformValue(l.fillTextureBrightness, float(fillTexture->brightness));
        program.setUniformValue(l.fillTextureContrast, float(fillTexture->contrast));
        program.setUniformValue(l.fillTextureSaturation, float(fillTexture->saturation));
        program.setUniformValue(l.fillTextureStrength, float(fillTexture->strength));
    }

    // Ink that is not placed still sends a default struct, so the values of an earlier placed draw
    // do not linger in the program.
    setInkPlacementUniforms(&program, placed ? placementUniforms(*placement, segment)
                                             : InkPlacementUniforms());
    setGroupWarpUniforms(&program, gpuWarp);
    if (gpuWarp)
        warpSpineTexture->bind(1);

    // The null offset starts at the beginning of the bound index buffer. Three indices make a
    // triangle, so 12 of them draw 4.
    gl->glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    // The error may have been raised by an earlier GL call, since the flag stays set until it is
    // read. It is just logged; the draw still counts as done.
    if (const GLenum error = gl->glGetError(); error != GL_NO_ERROR)
        reportInkFailure("draw", ownerKey,
                         QStringLiteral("glGetError=0x%1 tris=%2")
                             .arg(QString::number(error, 16))
                             .arg(indexCount / 3));

    if (gpuWarp)
        warpSpineTexture->release(1);
    if (tile)
        tile->release(2);
    if (fill)
        fill->release(3);
    // Binding textures to units 1 to 3 moves the active unit. It goes back to 0 because later code
    // that binds a texture without naming a unit expects that one.
    gl->glActiveTexture(GL_TEXTURE0);
    program.release();
    // The index buffer needs no release of its own: its binding is part of the vertex array and
    // goes with it. The vertex buffer's binding is separate and is released below.
    inkVao->release();
    buffers->vertices.release();
    reportInkDraw(ownerKey, indexCount, mesh.vertexCount(), color);
    return true;
}

void CanvasRenderer::reportInkDraw(std::uint64_t ownerKey, int indexCount,
                                   std::uint32_t vertexCount, const QColor& color) {
    // The counter goes up for each draw, logged or not.
    ++inkCounters.draws;
    static QSet<std::uint64_t> loggedDraws;
    // An owner is logged at its first draw with diagnostics on. The set knows the owner key alone,
    // so further parts of the same owner stay silent.
    if (inkGlDebugEnabled() && !loggedDraws.contains(ownerKey)) {
        loggedDraws.insert(ownerKey);
        inkGlLog(QStringLiteral("[InkGL] drew fig=%1 tris=%2 verts=%3 color=(%4,%5,%6,%7)")
                     .arg(ownerText(ownerKey))
                     .arg(indexCount / 3)
                     .arg(vertexCount)
                     .arg(color.redF(), 0, 'f', 3)
                     .arg(color.greenF(), 0, 'f', 3)
                     .arg(color.blueF(), 0, 'f', 3)
                     .arg(color.alphaF(), 0, 'f', 3));
    }
}

// The draw shared by drawInkMesh and drawInkBatch. The caller has already made the context
// current, opened native painting, bound the target, set the blend state and, for gpuWarp, ensured
// the spine texture. The colour pointer selects the vertex layout: with one, the buffer holds bare
// x, y pairs; with null, each vertex carries its own colour.
void CanvasRenderer::drawPlainInkBuffers(QPainter& painter, InkBufferCache::Buffers& buffers,
                                         int indexCount, const QColor* colour,
                                         const QMatrix4x4* modelToWorld,
                                         const DrawingAnchorMapping* placement,
                                         const Segment* segment, bool gpuWarp) {
    const bool placed = placement && placement->valid;
    // Neither placed nor warped: the program without that code.
    const bool direct = !placed && !gpuWarp && inkPlainDirectProgram;
    // Program, locations and vertex array are chosen together, because attribute locations can
    // differ between the programs and the vertex array records them.
    QOpenGLShaderProgram& program = direct ? *inkPlainDirectProgram : *inkPlainProgram;
    const InkPlainLocations& l = direct ? inkPlainDirectLocations : inkPlainLocations;
    QOpenGLVertexArrayObject& vao = direct ? *inkPlainDirectVao : *inkPlainVao;
    vao.bind();
    buffers.vertices.bind();
    if (colour) {
        program.setAttributeBuffer(l.position, GL_FLOAT, 0, 2, 2 * sizeof(float));
        // The vertex array may still have the colour array enabled from a batch. While it is
        // enabled GL reads colours from a buffer and ignores the constant value set below.
        program.disableAttributeArray(l.colour);
        // The same floats the full program's colour uniform gets.
        program.setAttributeValue(l.colour,
                                  QVector4D(float(colour->redF()), float(colour->greenF()),
                                            float(colour->blueF()), float(colour->alphaF())));
    } else {
        // A batched vertex is 24 bytes: the position takes bytes 0 to 7 and the colour bytes 8 to
        // 23.
        program.setAttributeBuffer(l.position, GL_FLOAT, 0, 2, kInkBatchStride);
        program.setAttributeBuffer(l.colour, GL_FLOAT, 2 * sizeof(float), 4, kInkBatchStride);
        program.enableAttributeArray(l.colour);
    }
    buffers.indices.bind();
    program.bind();
    program.setUniformValue(l.sceneToNdc, sceneToNdcMatrix(painter));
    program.setUniformValue(l.modelToWorld, modelToWorld && !placed ? *modelToWorld : QMatrix4x4());
    // The direct program has no placement or warp code, so there are no such uniforms to set.
    if (!direct) {
        setInkPlacementUniforms(&program, placed ? placementUniforms(*placement, segment)
                                                 : InkPlacementUniforms());
        setGroupWarpUniforms(&program, gpuWarp);
    }
    if (gpuWarp)
        warpSpineTexture->bind(1);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    // The owner is not passed down to here, so the error is reported under the key for none.
    if (const GLenum error = gl->glGetError(); error != GL_NO_ERROR)
        reportInkFailure("draw", RenderCacheKey::none,
                         QStringLiteral("plain glGetError=0x%1 tris=%2")
                             .arg(QString::number(error, 16))
                             .arg(indexCount / 3));
    if (gpuWarp)
        warpSpineTexture->release(1);
    gl->glActiveTexture(GL_TEXTURE0);
    program.release();
    vao.release();
    buffers.vertices.release();
}

// Draws several plain meshes, each in its own colour, with one call by joining them into one
// vertex and index buffer. They share the matrix, placement and segment. Triangles are drawn in
// index order, so overlapping meshes cover each other as they would in separate draws. False means
// that nothing was drawn.
bool CanvasRenderer::drawInkBatch(QPainter& painter, const std::vector<const InkMesh*>& meshes,
                                  const std::vector<QColor>& colours, std::uint64_t ownerKey,
                                  int partKey, std::uint64_t contentHash, std::uint64_t secondHash,
                                  const QMatrix4x4* modelToWorld,
                                  const DrawingAnchorMapping* placement, const Segment* segment) {
    const bool placed = placement && placement->valid;
    const bool gpuWarp = !placed && groupWarp.active;
    // A warp the GPU cannot do moves every mesh's vertices on the CPU.
    if (meshes.empty() || meshes.size() != colours.size() || !inkPlainProgram ||
        !targets.canUseGL(painter) || (groupWarp.active && !groupWarpChainOnGpu()) ||
        !setupInkMeshBuffers() || (gpuWarp && !ensureWarpSpineTexture()))
        return false;
    // Colours are part of the vertex data here, so a recolour has to change the hash. The vertices
    // themselves are not hashed, so the caller's two hashes have to change when they do.
    std::uint64_t hash = contentHash;
    HashCombine::add(hash, std::uint64_t(meshes.size()));
    bool opaque = true;
    for (const QColor& colour : colours) {
        HashCombine::add(hash, std::uint64_t(colour.rgba64()));
        // A single translucent colour is enough to keep blending on for the whole batch.
        opaque = opaque && colour.alphaF() >= 1.0f;
    }
    // Fills the joined buffers when acquire asks for it. A first pass adds up the sizes, so that
    // the vectors do not have to grow while they are filled.
    const auto build = [&](std::vector<float>& vertices, std::vector<std::uint32_t>& indices) {
        std::size_t vertexCount = 0;
        std::size_t indexCount = 0;
        for (const InkMesh* mesh : meshes) {
            vertexCount += mesh->vertexCount();
            indexCount += mesh->indices.size();
        }
        vertices.reserve(vertexCount * 6);
        indices.reserve(indexCount);
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            const InkMesh& mesh = *meshes[m];
            // Indices in a mesh count from its own first vertex, so each is raised by the number
            // of vertices already stored. After a mesh of 4 vertices the list holds 24 floats,
            // base is 4, and index 2 of the next mesh becomes 6. It has to be read before this
            // mesh's vertices are added.
            const std::uint32_t base = std::uint32_t(vertices.size() / 6);
            const float rgba[4] = {float(colours[m].redF()), float(colours[m].greenF()),
                                   float(colours[m].blueF()), float(colours[m].alphaF())};
            for (std::size_t i = 0; i + 1 < mesh.vertices.size(); i += 2)
                vertices.insert(vertices.end(), {mesh.vertices[i], mesh.vertices[i + 1], rgba[0],
                                                 rgba[1], rgba[2], rgba[3]});
            for (const std::uint32_t index : mesh.indices)
                indices.push_back(base + index);
        }
    };
    if (QOpenGLContext::currentContext() != surface.context())
        surface.makeCurrent();
    bool uploaded = false;
    InkBufferCache::Buffers* buffers =
        inkBuffers.acquire(ownerKey, partKey, hash, secondHash, build, *inkPlainVao, uploaded);
    if (!buffers)
        return false;
    if (uploaded)
        ++inkCounters.uploads;
    // build reports no totals, so they are counted here for the draw, whether or not anything was
    // uploaded.
    int indexCount = 0;
    std::uint32_t vertexCount = 0;
    for (const InkMesh* mesh : meshes) {
        indexCount += int(mesh->indices.size());
        vertexCount += mesh->vertexCount();
    }
    if (!nativePaintingActive) {
        painter.beginNativePainting();
        nativePaintingActive = true;
    }
    targets.bindPainterTarget(targets.painterTargetFramebuffer(painter), painter);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glEnable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    {
        // The inner block ends the guard right after the draw, so blending is on again for
        // whatever follows.
        const PlainInkBlend blend(gl, opaque);
        drawPlainInkBuffers(painter, *buffers, indexCount, nullptr, modelToWorld, placement,
                            segment, gpuWarp);
    }
    // The log line shows the first colour on behalf of the whole batch.
    reportInkDraw(ownerKey, indexCount, vertexCount, colours.front());
    return true;
}

// Fills a figure's outline through drawInkMesh, keeping the triangulation in figure space. Moving
// the figure changes the model matrix and not the mesh. An empty path or rectangle returns false
// before a cache entry is made.
bool CanvasRenderer::fillFigurePathGL(QPainter& painter, const Figure& figure,
                                      const QPainterPath& path, const FillPaintData& fill,
                                      const QRectF& fillRect) {
    if (path.isEmpty() || fillRect.isEmpty())
        return false;
    const std::uint64_t key = RenderCacheKey::figureFill(figure.id);
    std::uint64_t hash = figureSpacePathHash(path, figure.location);
    HashCombine::add(hash, std::uint64_t(0xF11F0003u));
    InkMeshCacheEntry& entry = fillMeshCache[key];
    entry.key = key;
    // The hash is taken relative to the figure's location, so a pure move skips the triangulation,
    // and a changed outline replaces the mesh in its entry.
    if (entry.renderHash != hash) {
        entry.mesh = meshFromPainterPath(path);
        // The path is in scene coordinates. A point at (120, 50) in a figure at (100, 50) is
        // stored as (20, 0), and the model matrix puts it back when drawing.
        entry.mesh.offsetBy(-figure.location);
        entry.renderHash = hash;
        ++inkCounters.fillTriangulations;
    }
    // This colour fills a shape without a gradient and is also handed on as the texture's tint.
    // With no stops it is white.
    const QColor color = fill.paint.stops.empty() ? QColor(Qt::white) : fill.paint.firstColor();
    const FillTextureSettings* texture = fill.texture.textureId > 0 ? &fill.texture : nullptr;
    QPointF pivot;
    // The pivot is the middle of the mesh in figure space, the same space as the vertices, so it
    // does not shift when the figure moves. Bounds with no area leave it at (0, 0).
    if (texture) {
        const QRectF bounds = meshBounds(entry.mesh);
        if (bounds.isValid() && !bounds.isEmpty())
            pivot = bounds.center();
    }
    // A gradient needs at least two stops; with one, the fill is drawn in that stop's colour.
    const bool useGradient =
        fill.paintMode == FillPaintData::Gradient && fill.paint.stops.size() > 1;
    const QMatrix4x4 model = figureModelMatrix(figure);
    return drawInkMesh(painter, entry.mesh, color, key, -1, entry.renderHash, entry.auxHash, &model,
                       nullptr, nullptr, 0, nullptr, false, useGradient ? &fill.paint : nullptr,
                       useGradient ? &fillRect : nullptr, texture, texture ? &color : nullptr,
                       texture ? &pivot : nullptr, false);
}

// Drops a figure's ink on both sides, the CPU meshes and the GPU buffers. The fill's triangulation
// stays: it has its own call below and is checked against its hash at each draw.
void CanvasRenderer::invalidateInkMeshes(int figureId) {
    std::erase_if(inkMeshCache, [figureId](const auto& item) {
        return RenderCacheKey::denotesFigure(item.first, figureId);
    });
    inkBuffers.forgetFigure(figureId);
}

// Drops one segment's ink. The same key names the mesh and its buffers, and the figure's other
// segments keep theirs.
void CanvasRenderer::invalidateInkMesh(int figureId, int segmentId) {
    const std::uint64_t key = RenderCacheKey::segment(figureId, segmentId);
    inkMeshCache.erase(key);
    inkBuffers.forgetOwner(key);
}

// Returns whether there was a cached fill to drop. The next fill of the figure triangulates its
// outline again.
bool CanvasRenderer::invalidateFillMesh(int figureId) {
    return fillMeshCache.erase(RenderCacheKey::figureFill(figureId)) > 0;
}

// Shifts the cached ink of a moved figure instead of building it again. Pinned entries are left
// where they are.
void CanvasRenderer::offsetInkMeshes(int figureId, const QPointF& delta,
                                     [[maybe_unused]] const Figure& figure) {
    if (delta.isNull())
        return;
    bool moved = false;
    for (auto& [key, entry] : inkMeshCache) {
        if (!RenderCacheKey::denotesFigure(key, figureId) || entry.pinned)
            continue;
        // Ink placed by the anchor mapping follows the anchors on the GPU;
        // only what was built in the scene moves.
        // A named reference: clang 14 cannot capture a structured binding.
        const auto& placed = entry;
        // Ink that is not anchor placed moves as a whole. For placed ink just the flagged strokes
        // move, and a missing flag counts as not set: with flags {1, 0} and three strokes, stroke
        // 0 moves while 1 and 2 stay. The entry's single mesh goes by flag 0.
        const auto inScene = [&placed](std::size_t i) {
            return !placed.anchorPlaced ||
                   (i < placed.silhouetteFlags.size() && placed.silhouetteFlags[i]);
        };
        if (inScene(0))
            entry.mesh.offsetBy(delta);
        for (std::size_t i = 0; i < entry.strokeMeshes.size(); ++i)
            if (inScene(i))
                entry.strokeMeshes[i].offsetBy(delta);
        for (InkMesh& mesh : entry.fillMeshes)
            mesh.offsetBy(delta);
        // The recorded position takes the same step, so it stays true to the vertices.
        entry.bakedAt += delta;
        moved = true;
    }
    // The vertices changed under unchanged content hashes: upload them again.
    if (moved)
        inkBuffers.forgetFigure(figureId);
}
