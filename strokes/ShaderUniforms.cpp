/*
 * Feeds shader programs with plain records: the three setters copy warp, gradient and ink
 * placement state into uniforms, and toGradientUniforms derives the gradient record from a model
 * gradient and the rect it fills. The spine of a group warp travels separately, packed to floats
 * by packWarpSpineSamples and sent to a texture by uploadWarpSpineTexture. The warp uniforms then
 * refer to that texture by unit number and address its samples by each layer's offset and count,
 * so the uniforms and the texture must describe the same set of samples.
 */
#include "strokes/ShaderUniforms.h"

#include "model/GradientData.h"

#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QVector4D colorVector(const QColor& color) {
    return {float(color.redF()), float(color.greenF()), float(color.blueF()),
            float(color.alphaF())};
}

} // namespace

// Stores just the unit number in the sampler uniform; the caller has to bind the spine texture to
// that unit itself.
void setGroupWarpUniforms(QOpenGLShaderProgram* program, const GroupWarpUniforms& uniforms,
                          int textureUnit) {
    if (!program)
        return;
    const int layerCount = std::clamp(uniforms.layerCount, 0, 3);
    // Value-initialised because the arrays are uploaded at full length below: with one layer in
    // use, entries 1 and 2 go up as zeros and do not keep values from an earlier draw.
    std::array<QVector4D, 3> a{}, b{}, c{}, d{}, e{}, placeA{}, placeB{};
    for (int i = 0; i < layerCount; ++i) {
        const GroupWarpLayer& layer = uniforms.layers[i];
        a[i] = {layer.sourceRoot.x(), layer.sourceRoot.y(), layer.sourceTangent.x(),
                layer.sourceTangent.y()};
        b[i] = {layer.sourceNormal.x(), layer.sourceNormal.y(), layer.sourceLength,
                layer.targetLength};
        c[i] = {layer.crossFactor, layer.scale, layer.taperStart, layer.taperMiddle};
        d[i] = {layer.taperEnd, layer.startFraction, float(layer.flipAcross),
                float(layer.flipAlong)};
        // Integers and flags travel as floats so that each layer fits into vec4 slots; a float
        // holds whole numbers exactly up to 16777216, far more than a spine offset needs.
        e[i] = {float(layer.spineOffset), float(layer.spineCount), layer.affineOnly ? 1.0f : 0.0f,
                layer.hasPlacement ? 1.0f : 0.0f};
        const QTransform& m = layer.placement;
        // QTransform maps x' = m11*x + m21*y + dx and y' = m12*x + m22*y + dy, so each vector is
        // one output row, ready for a dot product with (x, y, 1). The projective terms are not
        // carried, so the placement has to be affine.
        placeA[i] = {float(m.m11()), float(m.m21()), float(m.dx()), 0.0f};
        placeB[i] = {float(m.m12()), float(m.m22()), float(m.dy()), 0.0f};
    }
    program->setUniformValue("uWarpActive", GLint(uniforms.active));
    program->setUniformValue("uWarpLayerCount", GLint(layerCount));
    program->setUniformValueArray("uWarpLayerA", a.data(), 3);
    program->setUniformValueArray("uWarpLayerB", b.data(), 3);
    program->setUniformValueArray("uWarpLayerC", c.data(), 3);
    program->setUniformValueArray("uWarpLayerD", d.data(), 3);
    program->setUniformValueArray("uWarpLayerE", e.data(), 3);
    program->setUniformValueArray("uWarpPlaceA", placeA.data(), 3);
    program->setUniformValueArray("uWarpPlaceB", placeB.data(), 3);
    program->setUniformValue("uWarpSlabActive", GLint(uniforms.slabActive));
    program->setUniformValue("uWarpSlabMin", GLfloat(uniforms.slabMin));
    program->setUniformValue("uWarpSlabMax", GLfloat(uniforms.slabMax));
    program->setUniformValue("uWarpSpineTex", GLint(textureUnit));
    // Each sample takes two texels, so 40 samples give a width of 80, matching the texture built
    // by uploadWarpSpineTexture. With no samples the uniform keeps its previous value.
    if (uniforms.spineSampleCount > 0)
        program->setUniformValue("uWarpSpineTexSize",
                                 QVector2D(2.0f * uniforms.spineSampleCount, 1.0f));
}

void setGradientUniforms(QOpenGLShaderProgram* program, const GradientUniforms& uniforms) {
    if (!program)
        return;
    program->setUniformValue("uGradActive", GLint(uniforms.active));
    program->setUniformValue("uGradType", GLint(uniforms.type));
    program->setUniformValue("uGradRadialFlipped", GLint(uniforms.radialFlipped));
    program->setUniformValue("uGradStopCount", GLint(uniforms.stopCount));
    program->setUniformValue("uGradLinearStart", uniforms.linearStart);
    program->setUniformValue("uGradLinearEnd", uniforms.linearEnd);
    program->setUniformValue("uGradRadialCenter", uniforms.radialCenter);
    program->setUniformValue("uGradRadialRadius", GLfloat(uniforms.radialRadius));
    // Bounds the reads from the fixed-size stop arrays.
    const int count = std::clamp(uniforms.stopCount, 0, gradientStopCapacity);
    for (int i = 0; i < count; ++i) {
        // Elements are addressed by name, such as uGradStopPos[3]. The temporary byte array lives
        // until the end of the full expression, so the pointer stays valid during the call.
        program->setUniformValue(QStringLiteral("uGradStopPos[%1]").arg(i).toLatin1().constData(),
                                 GLfloat(uniforms.stopPositions[i]));
        program->setUniformValue(QStringLiteral("uGradStopColor[%1]").arg(i).toLatin1().constData(),
                                 uniforms.stopColors[i]);
    }
}

// Sends the whole record even when it is inactive, so no field lingers from the previous drawing.
void setInkPlacementUniforms(QOpenGLShaderProgram* program, const InkPlacementUniforms& uniforms) {
    if (!program)
        return;
    program->setUniformValue("uInkPlacementActive", GLint(uniforms.active));
    program->setUniformValue("uInkSourceRoot", uniforms.sourceRoot);
    program->setUniformValue("uInkSourceTangent", uniforms.sourceTangent);
    program->setUniformValue("uInkSourceNormal", uniforms.sourceNormal);
    program->setUniformValue("uInkSourceLength", GLfloat(uniforms.sourceLength));
    program->setUniformValue("uInkTargetRoot", uniforms.targetRoot);
    program->setUniformValue("uInkTargetTangent", uniforms.targetTangent);
    program->setUniformValue("uInkTargetNormal", uniforms.targetNormal);
    program->setUniformValue("uInkUniformScale", GLfloat(uniforms.uniformScale));
    program->setUniformValue("uInkCrossFactor", GLfloat(uniforms.crossFactor));
    program->setUniformValue("uInkFlipH", GLint(uniforms.flipH));
    program->setUniformValue("uInkFlipV", GLint(uniforms.flipV));
    program->setUniformValue("uInkTaperActive", GLint(uniforms.taperActive));
    program->setUniformValue("uInkTaperStart", GLfloat(uniforms.taperStart));
    program->setUniformValue("uInkTaperMiddle", GLfloat(uniforms.taperMiddle));
    program->setUniformValue("uInkTaperEnd", GLfloat(uniforms.taperEnd));
}

// A true result does not mean that the gradient is active: a single stop, or stops that all share
// one colour, fill the record but leave active at 0.
bool toGradientUniforms(const GradientData& gradient, const QRectF& rect, GradientUniforms& out) {
    out = GradientUniforms();
    if (gradient.stops.empty() || rect.isEmpty())
        return false;
    // Stops past the sixteenth are dropped from the record, in list order.
    out.stopCount = std::min<int>(int(gradient.stops.size()), gradientStopCapacity);
    for (int i = 0; i < out.stopCount; ++i) {
        out.stopPositions[i] = float(gradient.stops[i].position);
        out.stopColors[i] = colorVector(gradient.stops[i].color);
    }
    out.type = gradient.type;
    // The derived code is never 5; only a stored code set without normalising is.
    out.radialFlipped = gradient.direction == GradientData::RadialLegacy ? 1 : 0;
    const QPointF centre = rect.center();
    // Type 1 is radial, with a radius of 0.65 times the longer side: a 200 x 100 rect gives 130.
    // The linear fields get a fixed unit segment, so its ends never coincide.
    if (gradient.type == 1) {
        out.radialCenter = QVector2D(centre);
        out.radialRadius = float(0.65 * std::max(rect.width(), rect.height()));
        out.linearStart = {0.0f, 0.0f};
        out.linearEnd = {1.0f, 0.0f};
    } else {
        // The line runs through the centre and reaches half the diagonal each way, which covers
        // the corners at any angle. A 30 x 40 rect with a wrapped angle of 0 starts 25 left of the
        // centre and ends 25 right of it. The unused radius is 1, not 0.
        const double radians = gradient.wrapAngle(gradient.angle) * M_PI / 180.0;
        const double half = std::hypot(rect.width(), rect.height()) / 2.0;
        const QPointF reach(std::cos(radians) * half, std::sin(radians) * half);
        out.linearStart = QVector2D(centre - reach);
        out.linearEnd = QVector2D(centre + reach);
        out.radialCenter = {0.0f, 0.0f};
        out.radialRadius = 1.0f;
    }
    if (gradient.stops.size() >= 2) {
        const QColor& first = gradient.stops.front().color;
        out.active = std::any_of(gradient.stops.begin(), gradient.stops.end(),
                                 [&first](const GradientStop& stop) { return stop.color != first; })
                         ? 1
                         : 0;
    }
    return true;
}

// The shortest list decides: 5 points with 4 normals and a capacity of 64 give 4 samples, and
// entries of out past those are left untouched.
int packWarpSpineSamples(const std::vector<QPointF>& points, const std::vector<QPointF>& tangents,
                         const std::vector<QPointF>& normals, const std::vector<double>& fractions,
                         WarpSpineTexel* out, int capacity) {
    // Must precede the cast to size_t below, which would turn a negative capacity into a huge one.
    if (!out || capacity < 1)
        return 0;
    const std::size_t n = std::min(
        {points.size(), tangents.size(), normals.size(), fractions.size(), std::size_t(capacity)});
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = {float(points[i].x()),   float(points[i].y()),
                  float(tangents[i].x()), float(tangents[i].y()),
                  float(normals[i].x()),  float(normals[i].y()),
                  float(fractions[i]),    0.0f};
    }
    return int(n);
}

bool uploadWarpSpineTexture(QOpenGLTexture* texture, const WarpSpineTexel* samples, int n) {
    if (!texture || !samples || n < 1)
        return false;
    std::vector<float> buffer(std::size_t(n) * 8);
    // Eight floats per sample equal the 32 bytes the header asserts for WarpSpineTexel, so the
    // copy fills the buffer exactly.
    std::memcpy(buffer.data(), samples, std::size_t(n) * sizeof(WarpSpineTexel));
    if (!texture->isCreated())
        texture->create();
    // Allocated storage cannot be resized, so a new sample count needs a new texture object, while
    // an equal count reuses the old one. Bind the texture for drawing after this call, since
    // recreating it drops the earlier object.
    if (texture->width() != 2 * n || texture->height() != 1 || !texture->isStorageAllocated()) {
        texture->destroy();
        texture->create();
        texture->setSize(2 * n, 1, 1);
        texture->setFormat(QOpenGLTexture::RGBA32F);
        texture->setMipLevels(1);
        texture->allocateStorage();
    }
    texture->setData(0, QOpenGLTexture::RGBA, QOpenGLTexture::Float32, buffer.data());
    return true;
}
