// The stamp renderer's layouts: the dab instances and quads it uploads, the
// anchor program's uniforms and the layout cache.
#include "render/CanvasRenderer.h"

#include "brushes/BrushCatalogue.h"

#include <algorithm>
#include <cmath>

void CanvasRenderer::setStampUniforms(const DabStyle& params) {
    if (!stampAnchorProgram)
        return;
    QOpenGLShaderProgram& p = *stampAnchorProgram;
    p.setUniformValue("uBrushIndex", params.brushIndex);
    p.setUniformValue("uFigId", params.figId);
    p.setUniformValue("uStampRngSeed", params.stampRngSeed);
    p.setUniformValue("uLeafCount", std::clamp(params.leafCount, 1, kMaxStampLeaves));
    p.setUniformValue("uCountPerStep", params.countPerStep);
    p.setUniformValue("uShapeVariantCount", params.shapeVariantCount);
    p.setUniformValue("uPaletteSize", params.paletteSize);
    p.setUniformValue("uHueSteps", params.hueSteps);
    p.setUniformValue("uLitSteps", params.litSteps);
    p.setUniformValue("uSatSteps", params.satSteps);
    p.setUniformValue("uOrientMode", params.orientMode);
    p.setUniformValue("uScatterSym", params.scatterSym);
    p.setUniformValue("uDoFlipX", params.doFlipX);
    p.setUniformValue("uDoFlipY", params.doFlipY);
    p.setUniformValue("uAngJitter", params.angJitter);
    p.setUniformValue("uAngOffset", params.angOffset);
    p.setUniformValue("uSclJitter", params.sclJitter);
    p.setUniformValue("uScatterAmt", params.scatterAmt);
    p.setUniformValue("uAlphaJitter", params.alphaJitter);
    p.setUniformValue("uAspectRatio", params.aspectRatio);
    p.setUniformValue("uEndFade", params.endFade);
    p.setUniformValue("uSizeMul", params.sizeMul);
    p.setUniformValue("uBaseColor", QVector4D(params.baseColor[0], params.baseColor[1],
                                              params.baseColor[2], params.baseColor[3]));
    p.setUniformValueArray("uPalette", params.palette.data(), int(params.palette.size()), 1);
    p.setUniformValueArray("uLeafData", params.leafData.data(), int(params.leafData.size()), 1);
}

void CanvasRenderer::uploadStampInstances(const InkStrokeMesh& mesh, StampLayoutEntry& entry,
                                          bool rebuild) {
    if (rebuild) {
        constexpr float pi = 3.14159265358979f;
        entry.instances.clear();
        entry.instances.reserve(mesh.vertices.size() * 12);
        for (const StampInstance& dab : mesh.vertices) {
            const float half = dab.size * 0.5f;
            entry.instances.insert(entry.instances.end(),
                                   {float(dab.x), float(dab.y), half * dab.quadScaleX,
                                    half * dab.quadScaleY, -dab.rotation * pi / 180.0f,
                                    dab.flipX ? 1.0f : 0.0f, dab.flipY ? 1.0f : 0.0f,
                                    float(dab.variant), dab.red, dab.green, dab.blue, dab.alpha});
        }
    }
    stampInstanceVbo->bind();
    stampInstanceVbo->allocate(entry.instances.data(), int(entry.instances.size() * sizeof(float)));
    stampInstanceVbo->release();
    entry.instanceCount = int(entry.instances.size() / 12);
}

void CanvasRenderer::uploadStampQuads(const InkStrokeMesh& mesh, StampLayoutEntry& entry,
                                      bool rebuild) {
    if (rebuild) {
        static constexpr float corners[6][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1},
                                                {-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}};
        const int variants = mesh.built ? std::max(mesh.dabStyle.shapeVariantCount, 1)
                                        : std::max(stampVariantCount(entry.brushIndex), 1);
        entry.quadVertices.clear();
        entry.quadVertices.reserve(mesh.vertices.size() * 48);
        for (const StampInstance& dab : mesh.vertices) {
            const double a = -dab.rotation * M_PI / 180.0;
            const double ca = std::cos(a);
            const double sa = std::sin(a);
            const double hx = dab.size * 0.5 * dab.quadScaleX;
            const double hy = dab.size * 0.5 * dab.quadScaleY;
            for (const auto& corner : corners) {
                float u = dab.flipX ? 1.0f - corner[2] : corner[2];
                const float w = dab.flipY ? 1.0f - corner[3] : corner[3];
                if (variants > 1)
                    u = (float(dab.variant) + u) / float(variants);
                const double cx = corner[0];
                const double cy = corner[1];
                entry.quadVertices.insert(entry.quadVertices.end(),
                                          {float(dab.x + hx * cx * ca - hy * cy * sa),
                                           float(dab.y + hy * cy * ca + hx * cx * sa), u, w,
                                           dab.red, dab.green, dab.blue, dab.alpha});
            }
        }
    }
    stampLegacyVbo->bind();
    stampLegacyVbo->allocate(entry.quadVertices.data(),
                             int(entry.quadVertices.size() * sizeof(float)));
    stampLegacyVbo->release();
    entry.vertexCount = int(entry.quadVertices.size() / 8);
}

void CanvasRenderer::clearStampCache() {
    stampLayoutCache.clear();
}

void CanvasRenderer::invalidateStampCache(int figureKey) {
    std::erase_if(stampLayoutCache,
                  [figureKey](const auto& item) { return item.second.figureKey == figureKey; });
}
