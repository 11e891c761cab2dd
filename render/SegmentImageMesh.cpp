/*
 * Draws segment pictures as textured triangles with OpenGL inside a QPainter: bent along the
 * segment's spine, from a ready skinned mesh, or as a grid pushed through the active group warp.
 * The three paths check their input, open native painting, turn scene points into normalised
 * device coordinates and end in one shared draw call. They share the renderer's vertex array and
 * buffer, and its nativePaintingActive flag, which is set here and still set on return. Bent
 * meshes go through a cache that holds one segment at a time. A false return means no triangles
 * were drawn, though native painting may already be open.
 */
#include "render/SegmentImageMesh.h"

#include "geometry/ImageSegmentPlacement.h"
#include "geometry/LimbPath.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/HashCombine.h"
#include "model/Image.h"
#include "render/CanvasRenderer.h"
#include "render/FrameSurface.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

// When clearing is asked for but fails, the result is a null pixmap and not the uncleared picture;
// the draw functions below refuse a null pixmap.
QPixmap imageSegmentPixmap(Image& image) {
    if (image.clearImage)
        return image.ensureClearPixmap() ? image.clearedPixmap : QPixmap();
    return image.pixmap;
}

// A quartic through the three widths at q = 0, 0.5 and 1, with zero slope at both ends so the
// outline leaves the joints without a kink. For widths 1, 2, 1 the factors are b = 16, c = -32, d
// = 16, and q = 0.5 gives 1 + 4 - 4 + 1 = 2. It can dip below zero between the given points:
// widths 1, 0, 0 give -0.125 at q = 0.75.
double imageTaperWidth(double q, double taperStart, double taperMiddle, double taperEnd) {
    q = std::clamp(q, 0.0, 1.0);
    const double b = 16.0 * taperMiddle - 11.0 * taperStart - 5.0 * taperEnd;
    const double c = 14.0 * taperEnd + 18.0 * taperStart - 32.0 * taperMiddle;
    const double d = taperEnd - taperStart - b - c;
    const double q2 = q * q;
    return taperStart + b * q2 + c * q2 * q + d * q2 * q2;
}

// Fills the placement that the mesh is built from. On false the fields after transform keep their
// former values, so the caller must not read them.
bool segmentImagePlacement(const Segment& segment, const QSizeF& size, const QPointF& startJoint,
                           const QPointF& endJoint, SegmentImagePlacement& placement) {
    if (!imageSegmentPlacement(segment, size, startJoint, endJoint, segment.thickness,
                               placement.transform))
        return false;
    placement.size = size;
    // imageStart and imageEnd are fractions of the picture size: 0.5 on a picture 200 wide is
    // pixel 100.
    placement.anchor =
        QPointF(size.width() * segment.imageStart().x(), size.height() * segment.imageStart().y());
    // The axis is a vector from the anchor, not a point, so anchor + axis * t runs from the start
    // anchor at t = 0 to the end anchor at t = 1.
    placement.axis =
        QPointF(size.width() * segment.imageEnd().x(), size.height() * segment.imageEnd().y()) -
        placement.anchor;
    placement.axisLength = std::hypot(placement.axis.x(), placement.axis.y());
    placement.axisAngle = std::atan2(placement.axis.y(), placement.axis.x()) * 180.0 / M_PI;
    const QPointF chord = endJoint - startJoint;
    // The difference of two atan2 angles is not wrapped and can lie outside -180 to 180 degrees: a
    // chord at 170 with an axis at -170 gives 340.
    placement.turn = std::atan2(chord.y(), chord.x()) * 180.0 / M_PI - placement.axisAngle;
    // Scene length per picture pixel along the axis: joints 100 apart on an axis of 200 pixels
    // give 0.5.
    placement.scale = std::hypot(chord.x(), chord.y()) / placement.axisLength;
    placement.start = startJoint;
    return true;
}

// Needs a current GL context. Both objects are created in locals and handed over together, so a
// failed create leaves the renderer without a half-made pair and the next call tries again.
bool ensureTextureMeshBuffer(CanvasRenderer& renderer) {
    if (!renderer.alphaMaskVao) {
        auto vao = std::make_unique<QOpenGLVertexArrayObject>();
        auto vbo = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
        if (!vao->create() || !vbo->create())
            return false;
        renderer.alphaMaskVao = std::move(vao);
        renderer.alphaMaskVbo = std::move(vbo);
    }
    // The buffer is tested on its own because the branch above looks at the vertex array alone.
    return renderer.alphaMaskVao->isCreated() && renderer.alphaMaskVbo &&
           renderer.alphaMaskVbo->isCreated();
}

// The caller must have bound the program, the vertex array and the vertex buffer: the attribute
// pointers refer to the buffer bound at this moment. Runs count vertices, not floats, and empty
// runs are skipped.
void drawTextureMeshRuns(QOpenGLShaderProgram& program,
                         const std::vector<std::pair<int, int>>& runs) {
    const int position = program.attributeLocation("aPosition");
    const int texCoord = program.attributeLocation("aTexCoord");
    program.enableAttributeArray(position);
    program.enableAttributeArray(texCoord);
    // A vertex takes 16 bytes: two floats of position at byte 0, two of texture coordinate at byte
    // 8. This must match the order in pushVertex.
    program.setAttributeBuffer(position, GL_FLOAT, 0, 2, 16);
    program.setAttributeBuffer(texCoord, GL_FLOAT, 8, 2, 16);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    for (const auto& [first, count] : runs)
        if (count > 0)
            gl->glDrawArrays(GL_TRIANGLES, first, count);
    program.disableAttributeArray(position);
    program.disableAttributeArray(texCoord);
}

// One instance for the whole process with room for one mesh, so two bent pictures drawn in turn
// push each other out and are rebuilt.
BentImageMeshCache& bentImageMeshCache() {
    static BentImageMeshCache cache;
    return cache;
}

namespace {

// currentContext() is null without a current context, so callers must have made one current first.
QOpenGLFunctions* glFunctions() {
    return QOpenGLContext::currentContext()->functions();
}

// Scene points through the painter's device transform into the normalised
// device coordinates of the current viewport.
struct ViewMapping {
    QTransform device;
    double x = 0.0, y = 0.0, width = 1.0, height = 1.0;

    QPointF toDevice(const QPointF& scene) const { return device.map(scene); }
    // Device y runs down and normalised y runs up, hence the reversed second term. In an 800 x 600
    // viewport at the origin, (200, 150) becomes (-0.5, 0.5).
    QPointF deviceToNdc(const QPointF& p) const {
        return {(p.x() - x) * 2.0 / width - 1.0, 1.0 - (p.y() - y) * 2.0 / height};
    }
    QPointF toNdc(const QPointF& scene) const { return deviceToNdc(toDevice(scene)); }
};

// Takes the viewport from GL as it stands, so the draw functions call this after beginTextureMesh
// has bound the painter's target.
ViewMapping readViewMapping(QPainter& painter) {
    GLint viewport[4] = {0, 0, 1, 1};
    glFunctions()->glGetIntegerv(GL_VIEWPORT, viewport);
    ViewMapping view;
    view.device = painter.deviceTransform();
    view.x = viewport[0];
    view.y = viewport[1];
    // A zero-sized viewport would make deviceToNdc divide by zero.
    view.width = std::max(viewport[2], 1);
    view.height = std::max(viewport[3], 1);
    return view;
}

// Appends four floats per vertex; code that turns data sizes into vertex counts divides by that
// four.
void pushVertex(std::vector<float>& data, const QPointF& ndc, const QPointF& uv) {
    data.insert(data.end(), {float(ndc.x()), float(ndc.y()), float(uv.x()), float(uv.y())});
}

// Opens native painting on the painter's GL target; false, with nothing
// opened, when GL cannot draw there.
bool beginTextureMesh(CanvasRenderer& renderer, QPainter& painter) {
    PainterTargets& targets = renderer.painterTargets();
    if (!targets.canUseGL(painter))
        return false;
    // pixmaps and buffers belong to the surface's context, so another current context is swapped
    // out before GL objects are touched.
    FrameSurface& surface = renderer.glSurface();
    if (QOpenGLContext::currentContext() != surface.context())
        surface.makeCurrent();
    // The context is tested again because makeCurrent can fail. These checks stand before
    // beginNativePainting, which is what lets a false return leave nothing opened.
    if (!QOpenGLContext::currentContext() || !renderer.textureCompositeProgram ||
        !renderer.textureCompositeProgram->isLinked() || !ensureTextureMeshBuffer(renderer))
        return false;
    // The flag lets several meshes in a row share one native painting block instead of opening it
    // again for each.
    if (!renderer.nativePaintingActive) {
        painter.beginNativePainting();
        renderer.nativePaintingActive = true;
    }
    // Bound on each call, also when native painting was already open, so the mesh does not depend
    // on which framebuffer was bound last.
    targets.bindPainterTarget(targets.painterTargetFramebuffer(painter), painter);
    return true;
}

// Draws runs (first vertex, count) of the vertex data with the picture's
// texture, premultiplied over the target; false without vertices or texture.
bool drawTextureMesh(CanvasRenderer& renderer, const QPixmap& pixmap,
                     const std::vector<float>& data, const std::vector<std::pair<int, int>>& runs,
                     const QColor& colour) {
    if (data.empty())
        return false;
    // The shared pointer is held to the end of the function, which keeps the texture alive through
    // the draw.
    const std::shared_ptr<QOpenGLTexture> texture = renderer.pixmapTextureCache.texture(pixmap);
    if (!texture)
        return false;
    QOpenGLFunctions* gl = glFunctions();
    GLint framebuffer = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    renderer.alphaMaskVao->bind();
    renderer.alphaMaskVbo->bind();
    const int bytes = int(data.size() * sizeof(float));
    // The buffer grows but does not shrink. A smaller mesh overwrites the front and leaves old
    // bytes behind it, which is harmless as long as the runs stay within the new data.
    if (renderer.alphaMaskVbo->size() < bytes)
        renderer.alphaMaskVbo->allocate(data.data(), bytes);
    else
        renderer.alphaMaskVbo->write(0, data.data(), bytes);
    gl->glActiveTexture(GL_TEXTURE0);
    texture->bind();
    gl->glEnable(GL_BLEND);
    // The source factor is GL_ONE because the colour already carries its alpha; GL_SRC_ALPHA would
    // apply it twice and darken soft edges.
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->glDisable(GL_DEPTH_TEST);
    QOpenGLShaderProgram& program = *renderer.textureCompositeProgram;
    program.bind();
    program.setUniformValue("uTexture", 0);
    // The colour contributes its alpha as opacity; its red, green and blue are not used here.
    program.setUniformValue("uAlpha", float(colour.alpha() / 255.0));
    // Uniform values stay in a program between draws, so crop and mask are set back to the whole
    // unmasked texture in case an earlier draw changed them.
    program.setUniformValue("uTexCropOrigin", QVector2D(0.0f, 0.0f));
    program.setUniformValue("uTexCropScale", QVector2D(1.0f, 1.0f));
    program.setUniformValue("uUseMask", 0);
    drawTextureMeshRuns(program, runs);
    program.release();
    texture->release();
    renderer.alphaMaskVbo->release();
    renderer.alphaMaskVao->release();
    // Blending is switched off and the earlier framebuffer bound again, but the depth test stays
    // disabled after this call.
    gl->glDisable(GL_BLEND);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    return true;
}

// Covers the data with one run: 24 floats are 6 vertices, or two triangles.
std::vector<std::pair<int, int>> wholeRun(const std::vector<float>& data) {
    return {{0, int(data.size() / 4)}};
}

// Evenly spaced points along the spine with its end tangents.
struct SpineSampler {
    // The even spacing is an invariant: at() and nearestParameter() turn an index straight into a
    // share of the length.
    std::vector<QPointF> points;
    double length = 0.0;
    QPointF startTangent{1, 0};
    QPointF endTangent{1, 0};

    // Interpolates between the two samples around a distance, held within the spine. With 5 points
    // over a length of 100, distance 30 gives f = 1.2, a fifth of the way from points[1] to
    // points[2]. An empty spine gives the origin.
    QPointF at(double distance) const {
        if (points.size() < 2 || length <= 0.0)
            return points.empty() ? QPointF() : points.front();
        const double f = std::clamp(distance / length, 0.0, 1.0) * double(points.size() - 1);
        // At the full length f equals the last index; stepping back to the last pair gives weight
        // 1 there and keeps points[i + 1] in range.
        const std::size_t i = std::min(std::size_t(f), points.size() - 2);
        return points[i] + (points[i + 1] - points[i]) * (f - double(i));
    }
    // The spine parameter of the sample nearest to a point.
    double nearestParameter(const QPointF& p) const {
        double best = std::numeric_limits<double>::max();
        std::size_t index = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF d = points[i] - p;
            const double squared = QPointF::dotProduct(d, d);
            // The strict comparison keeps the earliest sample when two are equally near, as where
            // a spine crosses itself.
            if (squared < best) {
                best = squared;
                index = i;
            }
        }
        return points.size() < 2 ? 0.0 : double(index) / double(points.size() - 1);
    }
};

// The fallback covers coinciding points, whose difference has no direction to normalise.
QPointF unitOr(const QPointF& v, const QPointF& fallback) {
    const double length = std::hypot(v.x(), v.y());
    return length > 1e-9 ? v / length : fallback;
}

// Takes over the points, so the resampled spine must not be used afterwards. With fewer than two
// points the tangents keep their default along x.
void finishSampler(SpineSampler& sampler, ResampledSpine&& resampled) {
    sampler.points = std::move(resampled.points);
    sampler.length = resampled.length;
    const auto& p = sampler.points;
    if (p.size() >= 2) {
        sampler.startTangent = unitOr(p[1] - p[0], QPointF(1, 0));
        sampler.endTangent = unitOr(p[p.size() - 1] - p[p.size() - 2], QPointF(1, 0));
    }
}

// The segment's spine resampled at even arc lengths, with the hash of the
// cached spine it came from (0 for a path); false without a usable spine.
bool sampleSegmentSpine(const Figure& figure, const Segment& segment, SpineSampler& sampler,
                        std::uint64_t& spineHash) {
    Utilities& utilities = Utilities::instance();
    // One sample per two units of length, held between 120 and 640: length 100 gives 120, 600
    // gives 300, 2000 gives 640.
    const auto samples = [](double length) { return std::clamp(int(length * 0.5), 120, 640); };
    ResampledSpine resampled;
    const SpineCacheEntry* spine = utilities.segmentSpine(figure, segment);
    // A cached spine that is too short or has under two points is passed over in favour of the
    // limb path, not treated as failure.
    if (spine && spine->samples.points.size() >= 2 && spine->totalLength > 1e-6) {
        resamplePolylineAtParams(resampled, spine->samples.points, spine->samples.parameters,
                                 spine->totalLength, samples(spine->totalLength));
        spineHash = spine->validityHash;
    } else {
        const QPainterPath path = segmentLimbPath(figure, segment, &utilities);
        const double length = path.isEmpty() ? 0.0 : path.length();
        if (length <= 1e-6)
            return false;
        resamplePathEvenly(resampled, path, length, samples(length));
        spineHash = 0;
    }
    finishSampler(sampler, std::move(resampled));
    return sampler.points.size() >= 2;
}

// The spine tangent at a distance along it, from samples a little apart.
QPointF spineTangent(const SpineSampler& sampler, double d) {
    if (sampler.points.size() < 2)
        return {1, 0};
    const double L = sampler.length;
    // The gap is 2% of the spine but at least 2 units: 8 on a length of 400, 2 on a length of 50.
    // A wider gap smooths out small kinks that would make neighbouring rows fan or cross.
    const double delta = std::max(1e-6, std::max({0.02 * L, 2.0, 1e-4 * L}));
    QPointF a, b;
    // Near an end the difference is taken to one side, so both samples stay on the spine as far as
    // its length allows.
    if (d <= delta) {
        a = sampler.at(d);
        b = sampler.at(d + delta);
    } else if (d >= L - delta) {
        a = sampler.at(d - delta);
        b = sampler.at(d);
    } else {
        a = sampler.at(d - delta);
        b = sampler.at(d + delta);
    }
    // Used when the two samples coincide: the start tangent before the end of the spine, the end
    // tangent from there on.
    const QPointF fallback = (d <= 0.0 || d < L) ? sampler.startTangent : sampler.endTangent;
    return unitOr(b - a, fallback);
}

// Twice the signed area of the triangle spanned by the two vectors; its sign tells which way the
// triangle winds, and the fold test relies on that.
double cross(const QPointF& a, const QPointF& b) {
    return a.x() * b.y() - a.y() * b.x();
}

// One row of the bent mesh: the picture line across the axis at t, laid
// across the spine.
struct MeshRow {
    // Stays false for a row that misses the picture or has no usable width; cells touching such a
    // row are left out.
    bool valid = false;
    // Position on the picture axis. It goes below 0 or above 1 where the picture reaches past its
    // anchors.
    double t = 0.0;
    double along = 0.0; // spine parameter
    // Offsets from the axis, in picture pixels, where the row enters and leaves the picture.
    double s0 = 0.0, s1 = 0.0;
    QPointF centre;
    QPointF normal;
    // Scene units per picture pixel across the spine, with taper and stretch included.
    double width = 0.0;
    // How squarely the spine normal meets the unbent picture's across direction; the largest value
    // picks the reference row.
    double alignment = 0.0;
};

// The parameter interval of a + d s inside [0, size] on one axis, narrowed
// into [lo, hi]; false when nothing is left.
bool clipSlab(double a, double d, double size, double& lo, double& hi) {
    // A line parallel to this pair of edges lies wholly inside or outside, so the interval stays
    // as it was; dividing would blow up.
    if (std::abs(d) <= 1e-9)
        return a >= -1e-9 && a <= size + 1e-9;
    double s0 = (0.0 - a) / d;
    double s1 = (size - a) / d;
    // A negative direction reaches the far edge first: a = 50, d = -1, size 200 give 50 and -150,
    // which become -150 to 50.
    if (s0 > s1)
        std::swap(s0, s1);
    lo = std::max(lo, s0);
    hi = std::min(hi, s1);
    return lo <= hi;
}

// along is the mean spine parameter of the three corners. It decides both the drawing order and
// the chain piece that the triangle belongs to.
struct MeshTriangle {
    std::array<QPointF, 3> device;
    std::array<QPointF, 3> uv;
    double along = 0.0;
};

} // namespace

// Cached vertices are stored in normalised device coordinates, so panning, zooming or a new
// viewport has to change this key. Call it with the painter's target bound, or the viewport hashed
// is another one.
std::uint64_t gpuViewKey(QPainter& painter, QSize renderSize) {
    std::uint64_t h = HashCombine::kSeed;
    const QTransform t = painter.deviceTransform();
    for (double value : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        HashCombine::add(h, value);
    HashCombine::add(h, renderSize.width());
    HashCombine::add(h, renderSize.height());
    if (QOpenGLContext::currentContext()) {
        GLint viewport[4] = {0, 0, 0, 0};
        glFunctions()->glGetIntegerv(GL_VIEWPORT, viewport);
        for (GLint value : viewport)
            HashCombine::add(h, int(value));
    }
    return h;
}

// Hashes the placement, taper, flips, extents and grid size behind the bent mesh; the bends of the
// spine are left to the separate spine hash. A new value that shapes the vertices must be added
// here, or a cached mesh outlives its change.
std::uint64_t segmentImageMeshKey(const Segment& segment, const SegmentImagePlacement& placement,
                                  double spineLength, const std::array<double, 4>& extents,
                                  int rows, int columns, bool interactive) {
    std::uint64_t h = HashCombine::kSeed;
    HashCombine::add(h, segment.id);
    for (double value :
         {placement.anchor.x(), placement.anchor.y(), placement.axis.x(), placement.axis.y(),
          placement.start.x(), placement.start.y(), placement.turn, placement.scale,
          placement.axisAngle, placement.axisLength, spineLength, extents[0], extents[1],
          extents[2], extents[3], segment.thickness, segment.taperStart(), segment.taperMiddle(),
          segment.taperEnd()})
        HashCombine::add(h, value);
    HashCombine::add(h, segment.flippedH);
    HashCombine::add(h, segment.flippedV);
    HashCombine::add(h, rows);
    HashCombine::add(h, columns);
    HashCombine::add(h, interactive);
    return h;
}

// Lays the whole picture on a grid, because a warp bends its inside and four corners could not
// follow. Without an active warp it returns false and opens nothing.
bool drawCroppedTexture(CanvasRenderer& renderer, QPainter& painter, const QPixmap& pixmap,
                        const QTransform& imageTransform, const QColor& colour, bool interactive) {
    if (!colour.isValid() || pixmap.isNull() || !renderer.groupWarp.active)
        return false;
    if (!beginTextureMesh(renderer, painter))
        return false;
    const int cell = interactive ? 16 : 10;
    const int most = interactive ? 64 : 128;
    const int w = pixmap.width();
    const int h = pixmap.height();
    // Rounds up to cells of about 10 pixels, or 16 while interactive, within 4 and the maximum. A
    // width of 500 gives 50 columns, or 32 while interactive; 3000 stops at 128.
    const int columns = std::clamp((w + cell - 1) / cell, 4, most);
    const int rows = std::clamp((h + cell - 1) / cell, 4, most);
    const ViewMapping view = readViewMapping(painter);
    std::vector<QPointF> grid;
    grid.reserve(std::size_t((columns + 1) * (rows + 1)));
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= columns; ++j) {
            // The order matters: picture pixels go to the scene first, are then warped there, and
            // only then go through the view.
            QPointF p = imageTransform.map(QPointF(double(j) * w / columns, double(i) * h / rows));
            p = renderer.groupWarp.parent ? mapGroupWarpPointNested(renderer.groupWarp, p)
                                          : mapGroupWarpPoint(renderer.groupWarp, p);
            grid.push_back(view.toNdc(p));
        }
    }
    std::vector<float> data;
    // A cell is two triangles, or 6 vertices of 4 floats, which makes 24.
    data.reserve(std::size_t(rows * columns * 24));
    const auto corner = [&](int j, int i) {
        pushVertex(data, grid[std::size_t(i * (columns + 1) + j)],
                   QPointF(double(j) / columns, double(i) / rows));
    };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // The two triangles share the diagonal from (j, i) to (j + 1, i + 1), so the cell is
            // covered without a gap.
            for (const auto& [x, y] :
                 {std::pair{j, i}, {j + 1, i}, {j + 1, i + 1}, {j, i}, {j + 1, i + 1}, {j, i + 1}})
                corner(x, y);
        }
    }
    return drawTextureMesh(renderer, pixmap, data, wholeRun(data), colour);
}

// Positions are scene points already deformed by the caller. The indices are unrolled into plain
// vertices because the shared draw call uses glDrawArrays.
bool drawSegmentImageGL(CanvasRenderer& renderer, QPainter& painter, const SkinnedImageMesh& mesh,
                        const QPixmap& pixmap, const QColor& colour) {
    if (!colour.isValid() || pixmap.isNull() || mesh.positions.empty() ||
        mesh.texCoords.size() != mesh.positions.size() || mesh.indices.size() < 3)
        return false;
    if (!beginTextureMesh(renderer, painter))
        return false;
    const ViewMapping view = readViewMapping(painter);
    std::vector<float> data;
    data.reserve(mesh.indices.size() * 4);
    const std::size_t count = mesh.positions.size();
    // An incomplete last triple is dropped, and a triple with an index out of range is skipped
    // whole. If none remain, drawTextureMesh sees empty data and returns false.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a >= count || b >= count || c >= count)
            continue;
        for (std::uint32_t k : {a, b, c})
            pushVertex(data, view.toNdc(mesh.positions[k]), mesh.texCoords[k]);
    }
    return drawTextureMesh(renderer, pixmap, data, wholeRun(data), colour);
}

// Bends the picture by laying rows across its axis onto the spine, then joins them into triangles.
// The cheap checks and the grid size come before GL is touched; the vertices are rebuilt only when
// one of the four cache keys differs or the cache is empty.
bool drawSegmentImageMesh(CanvasRenderer& renderer, QPainter& painter, const Figure& figure,
                          const Segment& segment, const QPixmap& pixmap,
                          const SegmentImagePlacement& placement, const QColor& colour,
                          bool interactive, QSize renderSize) {
    if (!colour.isValid() || pixmap.isNull())
        return false;
    SpineSampler sampler;
    std::uint64_t spineHash = 0;
    if (!sampleSegmentSpine(figure, segment, sampler, spineHash))
        return false;
    const QPointF A = placement.anchor;
    const QPointF V = placement.axis;
    const double axisSquared = QPointF::dotProduct(V, V);
    // The axis length is a divisor below, so anchors that nearly coincide are refused.
    if (axisSquared <= 1e-6)
        return false;
    const double o = placement.axisLength;
    const double k = placement.scale;
    const double L = sampler.length;
    const double w = placement.size.width();
    const double h = placement.size.height();
    // Unit vector across the axis in picture pixels, so offsets along it are pixel distances.
    const QPointF n(-V.y() / o, V.x() / o);
    const QTransform& T = placement.transform;

    // Extents of the picture along the axis (0 at the start anchor, 1 at the
    // end) and across it (pixels).
    double minAlong = std::numeric_limits<double>::max(), maxAlong = -minAlong;
    double minAcross = minAlong, maxAcross = -minAlong;
    // Projects the corners on the axis. A picture 200 wide with anchors at 20 and 180 has an axis
    // of 160 and runs from -0.125 to 1.125.
    for (const QPointF& K : {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)}) {
        const double along = QPointF::dotProduct(K - A, V) / axisSquared;
        const double across = QPointF::dotProduct(K - A, n);
        minAlong = std::min(minAlong, along);
        maxAlong = std::max(maxAlong, along);
        minAcross = std::min(minAcross, across);
        maxAcross = std::max(maxAcross, across);
    }
    // Written as a negated comparison so that NaN extents are refused as well.
    if (!(minAlong < maxAlong) || !(minAcross < maxAcross))
        return false;

    // Grid size: finer for still frames than during drags and pen strokes.
    const double budget = interactive ? 1800 : 5200;
    const int rowMin = interactive ? 12 : 18, rowMax = interactive ? 96 : 160;
    const int columnMin = interactive ? 8 : 10, columnMax = interactive ? 64 : 96;
    const double step = interactive ? 14 : 10;
    const int spineRowMin = interactive ? 16 : 24, spineRowMax = interactive ? 96 : 144;
    const double alongExtent = std::max(1e-6, (maxAlong - minAlong) * o);
    const double acrossExtent = std::max(1e-6, maxAcross - minAcross);
    const double aspect = alongExtent / acrossExtent;
    // Rows times columns come close to the budget with cells nearly square. For a still frame at
    // aspect 4 that is 144 rows and 36 columns, 5184 cells.
    const int budgetRows = std::clamp(int(std::lround(std::sqrt(budget * aspect))), rowMin, rowMax);
    const int columns =
        std::clamp(int(std::lround(std::sqrt(budget / aspect))), columnMin, columnMax);
    // How much longer the spine is than the straight line between the joints: 300 over 200 gives
    // 1.5. It is held at 1 or more, so a shorter spine does not thin the picture.
    const double stretch = std::max(1.0, L / std::max(1e-6, k * o));
    // A long or strongly bent spine asks for more rows than the picture's shape does. Length 300
    // at stretch 1.5 needs 45 rows in a still frame, and the larger of the two counts wins.
    const int spineRows = std::clamp(int(std::ceil(L / step * stretch)), spineRowMin, spineRowMax);
    const int rows = std::clamp(std::max(budgetRows, spineRows), rowMin, rowMax);

    const std::uint64_t meshKey =
        segmentImageMeshKey(segment, placement, L, {minAlong, maxAlong, minAcross, maxAcross}, rows,
                            columns, interactive);
    if (!beginTextureMesh(renderer, painter))
        return false;
    // Read after beginTextureMesh, since the key includes the viewport of the bound target.
    const std::uint64_t viewKey = gpuViewKey(painter, renderSize);
    // Figure id in the upper half, segment id in the lower. The cast to 32 bits stops a negative
    // segment id from spreading its sign into the figure's half.
    const std::uint64_t key =
        (std::uint64_t(std::uint32_t(figure.id)) << 32) | std::uint32_t(segment.id);
    BentImageMeshCache& cache = bentImageMeshCache();
    // Empty vertices count as a miss, so a build that gave nothing is tried again.
    const bool hit = cache.key == key && cache.spineHash == spineHash && cache.meshKey == meshKey &&
                     cache.viewKey == viewKey && !cache.vertices.empty();
    if (!hit) {
        const ViewMapping view = readViewMapping(painter);
        // Rows across the axis, laid on the spine.
        std::vector<MeshRow> meshRows(std::size_t(rows + 1));
        for (int r = 0; r <= rows; ++r) {
            MeshRow& row = meshRows[std::size_t(r)];
            const double t = minAlong + (maxAlong - minAlong) * r / rows;
            const QPointF base = A + V * t;
            double lo = -std::numeric_limits<double>::max();
            double hi = std::numeric_limits<double>::max();
            // Skipping here leaves the row marked invalid, and the grid then has a gap at this
            // place.
            if (!clipSlab(base.x(), n.x(), w, lo, hi) || !clipSlab(base.y(), n.y(), h, lo, hi))
                continue;
            // A vertical flip lays the picture on the spine from the other end: t = 0.25 takes the
            // point at 0.75.
            const double u = segment.flippedV ? 1.0 - t : t;
            const double d = u * L;
            // Rows past the joints sit at the end of the spine; the part cut off, d - dc, later
            // carries them on along the end tangent.
            const double dc = std::clamp(d, 0.0, L);
            const QPointF Q = sampler.at(dc);
            const QPointF tangent = spineTangent(sampler, dc);
            if (std::hypot(tangent.x(), tangent.y()) <= 1e-9)
                continue;
            // One picture pixel across the axis as the scene shows it. Subtracting two mapped
            // points cancels the translation and leaves direction and scale.
            const QPointF c = T.map(V * t + n) - T.map(V * t);
            const double cLength = std::hypot(c.x(), c.y());
            if (!(cLength > 1e-9))
                continue;
            const double taper = imageTaperWidth(std::clamp(t, 0.0, 1.0), segment.taperStart(),
                                                 segment.taperMiddle(), segment.taperEnd());
            // Widened by the same stretch as the length, so a picture pulled along a longer spine
            // keeps its proportions.
            const double width = taper * cLength * stretch;
            // The taper curve can reach zero or below, which would collapse or mirror the row.
            if (!(taper * cLength > 1e-9) || !(width > 1e-9))
                continue;
            // Of the two spine normals, takes the one on the side the unbent picture has, so a
            // mirrored picture stays mirrored.
            QPointF m(-tangent.y(), tangent.x());
            if (QPointF::dotProduct(m, c) < 0)
                m = -m;
            // Brings the overhang back to the unstretched scale. With t = 1.125, spine 150 and
            // chord 100, d - dc is 18.75 and the factor 2/3 makes it 12.5, the same as on the
            // straight picture.
            const double beyond = L <= 1e-9 ? 1.0 : k * o / L;
            row = {true, t,     u,
                   lo,   hi,    Q + tangent * (d - dc) * beyond,
                   m,    width, std::abs(QPointF::dotProduct(m, c))};
        }
        // The normals turn one way, starting from the row best aligned with the picture.
        int reference = -1;
        for (int r = 0; r <= rows; ++r)
            if (meshRows[std::size_t(r)].valid &&
                (reference < 0 ||
                 meshRows[std::size_t(r)].alignment > meshRows[std::size_t(reference)].alignment))
                reference = r;
        if (reference < 0)
            return false;
        // On a spine that turns by more than 90 degrees the side chosen row by row can swap midway
        // and twist the mesh. Sweeping outwards from the reference compares each row with its last
        // valid neighbour, across gaps too.
        for (int direction : {-1, 1}) {
            const MeshRow* next = &meshRows[std::size_t(reference)];
            for (int r = reference + direction; r >= 0 && r <= rows; r += direction) {
                MeshRow& row = meshRows[std::size_t(r)];
                if (!row.valid)
                    continue;
                if (QPointF::dotProduct(row.normal, next->normal) < 0)
                    row.normal = -row.normal;
                next = &row;
            }
        }
        // Grid vertices in device pixels with their texture coordinates.
        const int stride = columns + 1;
        std::vector<QPointF> device(std::size_t((rows + 1) * stride));
        std::vector<QPointF> uv(device.size());
        for (int r = 0; r <= rows; ++r) {
            const MeshRow& row = meshRows[std::size_t(r)];
            if (!row.valid)
                continue;
            for (int j = 0; j <= columns; ++j) {
                // Spread over the row's own interval, so rows that cut a corner of the picture are
                // narrower but have the same number of vertices.
                const double s = row.s0 + (row.s1 - row.s0) * j / columns;
                const std::size_t i = std::size_t(r * stride + j);
                device[i] = view.toDevice(row.centre + row.normal * (s * row.width));
                const QPointF picture = A + V * row.t + n * s;
                // Rounding at the picture's edge could otherwise sample just outside the texture.
                uv[i] = QPointF(std::clamp(picture.x() / w, 0.0, 1.0),
                                std::clamp(picture.y() / h, 0.0, 1.0));
            }
        }
        // Each cell split along the diagonal that does not fold it.
        std::vector<MeshTriangle> triangles;
        const auto triangle = [&](std::size_t a, std::size_t b, std::size_t c, double along) {
            triangles.push_back({{device[a], device[b], device[c]}, {uv[a], uv[b], uv[c]}, along});
        };
        for (int r = 0; r < rows; ++r) {
            const MeshRow& top = meshRows[std::size_t(r)];
            const MeshRow& bottom = meshRows[std::size_t(r + 1)];
            if (!top.valid || !bottom.valid)
                continue;
            for (int j = 0; j < columns; ++j) {
                const std::size_t p00 = std::size_t(r * stride + j), p01 = p00 + 1;
                const std::size_t p10 = p00 + std::size_t(stride), p11 = p10 + 1;
                const auto area = [&](std::size_t a, std::size_t b, std::size_t c) {
                    return cross(device[b] - device[a], device[c] - device[a]);
                };
                const double a1 = area(p00, p10, p11), a2 = area(p00, p11, p01);
                const double b1 = area(p00, p10, p01), b2 = area(p10, p11, p01);
                // Two halves of a cell that wind opposite ways lie over each other. A zero area
                // has no winding and is not counted as a fold.
                const auto folds = [](double x, double y) {
                    return x != 0.0 && y != 0.0 && (x < 0) != (y < 0);
                };
                const bool foldA = folds(a1, a2), foldB = folds(b1, b2);
                // If one diagonal folds, the other is taken. Otherwise the diagonal with the
                // larger smallest triangle wins: areas 4 and 6 beat 1 and 9, which avoids slivers.
                const bool splitA = foldA != foldB ? !foldA
                                                   : std::min(std::abs(a1), std::abs(a2)) >=
                                                         std::min(std::abs(b1), std::abs(b2));
                const double top3 = top.along, bottom3 = bottom.along;
                if (splitA) {
                    triangle(p00, p10, p11, (top3 + 2 * bottom3) / 3);
                    triangle(p00, p11, p01, (2 * top3 + bottom3) / 3);
                } else {
                    triangle(p00, p10, p01, (2 * top3 + bottom3) / 3);
                    triangle(p10, p11, p01, (top3 + 2 * bottom3) / 3);
                }
            }
        }
        if (triangles.empty())
            return false;
        // The end-anchor side of the picture is drawn last.
        std::stable_sort(
            triangles.begin(), triangles.end(),
            [flipped = segment.flippedV](const MeshTriangle& a, const MeshTriangle& b) {
                // With the depth test off, later triangles cover earlier ones where the picture
                // overlaps itself. A flipped picture has its end anchor at parameter 0, hence the
                // reversed order.
                return flipped ? a.along > b.along : a.along < b.along;
            });
        // A spine through a rubber chain: one batch per chain piece, by its
        // stretch of the spine with a small overlap.
        struct Range {
            int segmentId;
            double lower, upper;
        };
        std::vector<Range> ranges;
        RubberChain chain;
        // A chain of n pieces must have n + 1 joints, since piece i lies between joints i and i +
        // 1; otherwise the picture stays in one batch.
        if (rubberChain(figure, segment, chain) && chain.segmentIds.size() >= 2 &&
            chain.joints.size() == chain.segmentIds.size() + 1) {
            // The overlap is 4 units as a share of the spine, at most 0.02: length 400 gives 0.01,
            // length 100 is cut from 0.04 to 0.02.
            const double e = std::min(4.0 / std::max(1.0, L), 0.02);
            for (std::size_t i = 0; i < chain.segmentIds.size(); ++i) {
                const double t0 = sampler.nearestParameter(chain.joints[i]);
                const double t1 = sampler.nearestParameter(chain.joints[i + 1]);
                // The limits at the spine's ends are pushed far out, so rows hanging over the
                // joints, with parameters below 0 or above 1, still fall into the end pieces.
                ranges.push_back({chain.segmentIds[i], t0 <= 1e-4 ? -10.0 : t0 - e,
                                  t1 >= 0.9999 ? 10.0 : t1 + e});
            }
        }
        cache.vertices.clear();
        cache.batches.clear();
        const auto emitTriangle = [&](const MeshTriangle& tri) {
            for (int i = 0; i < 3; ++i)
                pushVertex(cache.vertices, view.deviceToNdc(tri.device[std::size_t(i)]),
                           tri.uv[std::size_t(i)]);
        };
        if (ranges.size() < 2) {
            for (const MeshTriangle& tri : triangles)
                emitTriangle(tri);
            cache.batches.push_back({segment.id, 0, int(cache.vertices.size() / 4)});
        } else {
            for (const Range& range : ranges) {
                const int first = int(cache.vertices.size() / 4);
                // A triangle inside an overlap goes into both batches, which closes the seam
                // between pieces. The sorted order is kept within a batch.
                for (const MeshTriangle& tri : triangles)
                    if (tri.along >= range.lower && tri.along <= range.upper)
                        emitTriangle(tri);
                const int count = int(cache.vertices.size() / 4) - first;
                if (count > 0)
                    cache.batches.push_back({range.segmentId, first, count});
            }
        }
        // The keys are stored once the vertices are in place, so an early return above leaves the
        // former mesh and its keys together.
        cache.key = key;
        cache.spineHash = spineHash;
        cache.meshKey = meshKey;
        cache.viewKey = viewKey;
        ++cache.builds;
        if (cache.vertices.empty())
            return false;
    }
    // Batches in the order of their segments in the figure; unknown ids last.
    std::vector<BentImageMeshCache::Batch> batches = cache.batches;
    const auto order = [&figure](int id) {
        const int index = figure.segmentIndex(id);
        return index < 0 ? std::numeric_limits<int>::max() : index;
    };
    // Sorts a copy on each draw, as the order of segments in the figure is not part of the cache
    // keys. Reordering them takes effect without a rebuild.
    std::stable_sort(batches.begin(), batches.end(), [&](const auto& a, const auto& b) {
        return order(a.segmentId) < order(b.segmentId);
    });
    std::vector<std::pair<int, int>> runs;
    for (const auto& batch : batches)
        runs.emplace_back(batch.first, batch.count);
    // A cache hit saves the building, not the upload: the vertex buffer is shared with the other
    // meshes and is filled again on each draw.
    return drawTextureMesh(renderer, pixmap, cache.vertices, runs, colour);
}
