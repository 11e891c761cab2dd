#pragma once

#include "render/CanvasDrawing.h"
#include "render/EffectTargets.h"
#include "render/FigureFxResultCache.h"

#include <QOpenGLFramebufferObject>
#include <QRect>
#include <QVector2D>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CanvasRenderer;
class Figure;
class FrameSurface;
class QPainter;
struct FigureFx;

// The figure and layer effect chains: the on-screen effect set, the passes
// over a figure's or a layer's picture, their composite with its opacity,
// and the results kept across paints.
class FigureFxPasses {
public:
    FigureFxPasses(FrameSurface& surface, CanvasRenderer& renderer, CanvasDrawing& canvas);

    // ---- The chain (render/FigureFxPasses.cpp); each wants the context current ----------

    // The effect set the chain uses now (the export set while exporting).
    QOpenGLFramebufferObject* effectTarget(int role) const;
    void ensureEffectFramebuffers();
    void releaseEffectFramebuffers();
    // Every program the enabled effects of a stack need is linked (each is
    // built on its first ask).
    bool effectProgramsReady(const std::vector<FigureFx>& stack);
    // The scale a figure's effect parameters are drawn at, in device pixels.
    float figureEffectScale(const Figure& figure) const;
    // Within the reach (the painter's logical pixels) when one is given.
    void applyFigureFx(QPainter& painter, GLuint texture, float opacity, Figure& figure,
                       const QRect& reach = QRect());
    // The figure's effects over a picture of that size, composited.
    void applyFigureFx(QPainter& painter, GLuint texture, const QSize& content, float opacity,
                       Figure& figure);
    // Within the reach (widget pixels) when one is given.
    void applyLayerFx(QPainter& painter, GLuint texture, float opacity,
                      const std::vector<FigureFx>& stack, int contentWidth, int contentHeight,
                      float effectScale, const QRect& reach = QRect());
    void runFigureFxChain(GLuint targetFbo, int targetWidth, int targetHeight, GLuint texture,
                          float opacity, const std::vector<FigureFx>& stack, int contentWidth,
                          int contentHeight, float effectScale, bool cameraFraming, Figure* figure,
                          QPainter* painter, const QRect& compositeBox = QRect());
    // The blurred texture, or the input when no blur was made.
    GLuint blurTexture(GLuint texture, float radius, QOpenGLFramebufferObject* full,
                       QOpenGLFramebufferObject* half, QOpenGLFramebufferObject* quarter,
                       bool alphaOnly, bool directional, float angleDegrees);

    // ---- Kept results (render/FigureFxPassesKeep.cpp) -----------------------------------

    // Composites a kept effect result with the figure's opacity, within the
    // figure's reach (as applyFigureFx).
    void drawKeptFigureFx(QPainter& painter, QOpenGLFramebufferObject& kept, float opacity,
                          const QRect& reach);
    // The part of a figure picture of that size its effects read for a
    // composite within the reach, as a scissor box; null for all of it.
    QRect figurePictureBox(QPainter& painter, const Figure& figure, const QRect& reach,
                           QSize picture);
    // The part of a picture of that size that effects run within the reach
    // read and compute, as a scissor box (bottom row first): all a kept result
    // needs. Null for all of it.
    QRect keptPictureBox(QPainter& painter, const std::vector<FigureFx>& stack, float effectScale,
                         const QRect& reach, QSize picture);

    // Effect results of the figures drawn with effects, by what they depend on.
    FigureFxResultCache figureFxResults;
    // The effect target holding the last chain's result before its composite;
    // null when no pass ran.
    QOpenGLFramebufferObject* fxChainResult = nullptr;
    // The figure (or layer) whose result the next chain makes is kept as, by
    // layer and id: the chain's last pass goes straight into the target the
    // result is kept in. The chain takes it.
    struct FxChainKept {
        int layer = 0;
        int id = 0;
    };
    std::optional<FxChainKept> fxChainKept;
    // The size of the figure picture being composited; 0 x 0 outside a figure pass.
    QSize figureContentSize;
    FxChainCounters fxChainCounters;

private:
    void gaussianBlurPass(QOpenGLFramebufferObject* target, GLuint texture, QVector2D direction,
                          float radius, bool alphaOnly);
    bool renderAuraPass(QPainter& painter, QOpenGLFramebufferObject* target, GLuint texture,
                        Figure& figure, const FigureFx& effect, int width, int height);
    void runEffectComposite(QPainter& painter, QOpenGLFramebufferObject* target, const QSize& size,
                            GLuint texture, float opacity, const std::vector<FigureFx>& stack,
                            float effectScale, bool cameraFraming, Figure* figure,
                            const QRect& reach = QRect());

    FrameSurface& surface;
    CanvasRenderer& renderer;
    CanvasDrawing& canvas;
    // The on-screen effect set: six full-size, four half and four quarter targets.
    std::array<std::unique_ptr<QOpenGLFramebufferObject>, EffectTargetCount> fxFbos;
    QSize fxFboSize;
};
