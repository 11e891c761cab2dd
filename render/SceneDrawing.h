#pragma once

#include <functional>
#include <vector>

class QPainter;
struct ResolvedSceneState;
struct SceneFx;

// What a render away from the screen asks of the passes it does not hold:
// a layer through its effects and the particle and light effects of a
// placement.
class SceneDrawing {
public:
    // Sizes the targets the passes need and builds the programs still
    // missing; context current.
    virtual void initGL() = 0;
    // Draws a layer through its layer effects or opacity; false when the
    // caller must draw the layer's figures itself.
    virtual bool compositeLayer(QPainter& painter, int frame, int layerIndex,
                                const std::function<void(QPainter&)>& content) = 0;

    // The enabled particle and light effects of the state, in stack order.
    virtual void collectGenerativeEffects(const ResolvedSceneState& state,
                                          std::vector<const SceneFx*>& effects) = 0;
    // The layers the between-layers effects sit under, ascending.
    virtual std::vector<int> generativeEffectLayers(const std::vector<const SceneFx*>& effects,
                                                    int layerCount) = 0;
    // The above-layers effects drawn before the post pass, and those after it.
    virtual void splitAboveLayersEffects(const ResolvedSceneState& state,
                                         const std::vector<const SceneFx*>& effects,
                                         std::vector<const SceneFx*>& beforePostPass,
                                         std::vector<const SceneFx*>& afterPostPass) = 0;
    // The effects of one placement (0 below, 1 under `layer`, 2 above),
    // clipped to the camera and in camera space.
    virtual void drawGenerativeEffects(QPainter& painter, const ResolvedSceneState& state,
                                       int frame, int placement, int layer,
                                       const std::vector<const SceneFx*>* effects) = 0;

protected:
    ~SceneDrawing() = default;
};
