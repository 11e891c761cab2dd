#pragma once

#include <vector>

class QPainter;
class Viewer;
struct ResolvedSceneState;
struct SceneFx;

// Editor guides of the particle and light effects: location, area, bolt
// target and ground; clipped to the camera when framed and unturned.
void drawGenerativeSceneFxGuides(Viewer& viewer, QPainter& painter, const ResolvedSceneState& state,
                                 int frame, bool framed,
                                 const std::vector<const SceneFx*>* effects = nullptr);
