#pragma once

#include <functional>
#include <vector>

class CanvasRenderer;
class Figure;
class QPainter;
struct CameraSpaceMapping;
struct ParticleBatch;
struct ResolvedSceneState;
struct SceneFx;

// Particle and light scene effects placed in the frame: below the layers
// (placement 0), under a chosen layer (1) or above them (2); and the Energy
// particles of figures.

// The enabled particle and light effects of the state, in stack order, when
// at least one of its effects is enabled and shown.
void collectGenerativeSceneFx(const ResolvedSceneState& state,
                              std::vector<const SceneFx*>& effects);
// The layers the between-layers effects sit under, ascending, once each.
std::vector<int> generativeSceneFxLayers(const std::vector<const SceneFx*>& effects,
                                         int layerCount);
// The above-layers effects of the list: those a visible scene effect of
// another kind or emitter precedes in the stack are drawn after the post
// pass, the others before it.
void splitAboveLayersSceneFx(const ResolvedSceneState& state,
                             const std::vector<const SceneFx*>& effects,
                             std::vector<const SceneFx*>& beforePostPass,
                             std::vector<const SceneFx*>& afterPostPass);
// Draws the effects into the frame, through the renderer's particle pass.
class GenerativeSceneFxPass {
public:
    explicit GenerativeSceneFxPass(CanvasRenderer& renderer);

    // The effects of one placement (`layer` matters for placement 1), collected
    // from the state when none are passed. True when a batch was drawn.
    bool drawGenerativeSceneFx(QPainter& painter, const ResolvedSceneState& state, int frame,
                               int placement, int layer,
                               const std::vector<const SceneFx*>* effects = nullptr);
    // The same for an export: always clipped to the camera and in camera space.
    bool drawGenerativeSceneFxForExport(QPainter& painter, const ResolvedSceneState& state,
                                        int frame, int placement, int layer,
                                        const std::vector<const SceneFx*>* effects = nullptr);
    // The particles of the figure's Energy effects; never in onion skins.
    void drawFigureAura(QPainter& painter, Figure& figure, bool onionPass);

private:
    CanvasRenderer& renderer;
};

// How an effect becomes batches (frame, frames per second); the particle
// evaluation unless a test puts its own in place.
using SceneFxEvaluator = std::function<void(const SceneFx&, int, int, std::vector<ParticleBatch>&)>;
SceneFxEvaluator& sceneFxEvaluator();
