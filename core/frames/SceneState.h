#pragma once

#include "model/GradientData.h"
#include "model/SceneFx.h"

#include <QPointF>
#include <QString>

#include <map>
#include <vector>

// What the scene-level tracks give at one frame: background, camera key,
// sounding clip, scene effect stack and wind.
struct ResolvedSceneState {
    ResolvedSceneState();

    GradientData background; // swatch links resolved
    int backgroundId = -1;
    bool backgroundFlag = true;
    bool hasCamera = false;
    QPointF cameraOffset;
    double cameraScale = 1.0;
    double cameraRotation = 0.0;
    int cameraTweenType = 0;
    QString soundFile;
    int soundVolume = 85;
    bool hasFx = false;
    std::vector<SceneFx> fxStack;
    bool windKeyHere = false;
    double windAngle = 0.0;
    double windStrength = 0.0;
    double windTurbulence = 3.0;
};

// The stack of key k moved toward the stack of the next key n at frame f:
// effects paired by kind and occurrence, the unpaired ones as in k.
std::vector<SceneFx> interpolateSceneFxStack(const std::vector<SceneFx>& from,
                                             const std::vector<SceneFx>& to, int span, int offset,
                                             int stepAmount);
// The particle and light effects of every scene-effect key, in frame and
// stack order, the first of each emitter id only.
std::vector<SceneFx> collectEmitterEffects(const std::map<int, std::vector<SceneFx>>& keys);
