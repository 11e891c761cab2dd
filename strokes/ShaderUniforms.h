#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector2D>
#include <QVector4D>

#include <array>
#include <vector>

class GradientData;
class QOpenGLShaderProgram;
class QOpenGLTexture;

// One warp of a clip group: maps points from the layer's straight source spine
// onto its bent target spine, whose samples live in the spine texture.
struct GroupWarpLayer {
    bool affineOnly = false;
    bool hasPlacement = false;
    QTransform placement;
    int spineOffset = 0;
    int spineCount = 0;
    int flipAcross = 0;
    int flipAlong = 0;
    QVector2D sourceRoot;
    QVector2D sourceTangent;
    QVector2D sourceNormal;
    float sourceLength = 1.0f;
    float targetLength = 0.0f;
    float crossFactor = 1.0f;
    float scale = 1.0f;
    float taperStart = 1.0f;
    float taperMiddle = 1.0f;
    float taperEnd = 1.0f;
    float startFraction = 0.0f;
};

// The warp state of one draw; layers are applied innermost first.
struct GroupWarpUniforms {
    int active = 0;
    int layerCount = 0;
    std::array<GroupWarpLayer, 3> layers;
    int spineSampleCount = 0;
    int slabActive = 0;
    float slabMin = 0.0f;
    float slabMax = 1.0f;
};

// One spine sample as two RGBA float texels: (point, tangent) and
// (normal, fraction along the spine, 0).
struct WarpSpineTexel {
    float pointX = 0.0f;
    float pointY = 0.0f;
    float tangentX = 0.0f;
    float tangentY = 0.0f;
    float normalX = 0.0f;
    float normalY = 0.0f;
    float fraction = 0.0f;
    float padding = 0.0f;
};
static_assert(sizeof(WarpSpineTexel) == 32, "two RGBA32F texels per spine sample");

constexpr int gradientStopCapacity = 16;

// A gradient fill of up to 16 stops, sampled per fragment; filled by
// toGradientUniforms.
struct GradientUniforms {
    int active = 0;
    int stopCount = 0;
    std::array<float, gradientStopCapacity> stopPositions{};
    std::array<QVector4D, gradientStopCapacity> stopColors{};
    int type = 0;
    int radialFlipped = 0;
    QVector2D linearStart;
    QVector2D linearEnd{1.0f, 0.0f};
    QVector2D radialCenter;
    float radialRadius = 1.0f;
};

// Maps a drawing's strokes from the frame they were drawn in onto the current
// pose of their segment.
struct InkPlacementUniforms {
    int active = 0;
    QVector2D sourceRoot;
    QVector2D sourceTangent{1.0f, 0.0f};
    QVector2D sourceNormal{0.0f, 1.0f};
    float sourceLength = 1.0f;
    QVector2D targetRoot;
    QVector2D targetTangent{1.0f, 0.0f};
    QVector2D targetNormal{0.0f, 1.0f};
    float uniformScale = 1.0f;
    float crossFactor = 1.0f;
    int flipH = 0;
    int flipV = 0;
    int taperActive = 0;
    float taperStart = 1.0f;
    float taperMiddle = 1.0f;
    float taperEnd = 1.0f;
};

// Uniform uploads on the bound program; nothing for a null program. Uniforms a
// program does not declare are ignored.
void setGroupWarpUniforms(QOpenGLShaderProgram* program, const GroupWarpUniforms& uniforms,
                          int textureUnit);
void setGradientUniforms(QOpenGLShaderProgram* program, const GradientUniforms& uniforms);
void setInkPlacementUniforms(QOpenGLShaderProgram* program, const InkPlacementUniforms& uniforms);

// Writes min(list lengths, capacity) samples to out and returns that count.
int packWarpSpineSamples(const std::vector<QPointF>& points, const std::vector<QPointF>& tangents,
                         const std::vector<QPointF>& normals, const std::vector<double>& fractions,
                         WarpSpineTexel* out, int capacity);
// Uploads n samples into a 2n x 1 RGBA32F texture, (re)creating it when its size
// differs. Needs the canvas's GL context to be current.
bool uploadWarpSpineTexture(QOpenGLTexture* texture, const WarpSpineTexel* samples, int n);

// The shader form of the gradient's toBrush; false, with the default record,
// without stops or for an empty rect.
bool toGradientUniforms(const GradientData& gradient, const QRectF& rect, GradientUniforms& out);
