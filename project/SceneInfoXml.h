#pragma once

#include "model/PhysicsExplosion.h"
#include "model/SceneLimits.h"
#include "physics/PhysicsSceneSettings.h"

#include <vector>

class XmlReader;
class XmlWriter;

// The scene settings the "SceneInfo" section carries.
struct SceneSettings : PhysicsSceneSettings {
    int frameRate = 12;
    int width = 1920;
    int height = 1080;
    double windAngle = 0.0;
    double windStrength = 0.0;
    double windTurbulence = 3.0;
    std::vector<PhysicsExplosion> explosions;
    int nextExplosionId = 1;

    friend bool operator==(const SceneSettings&, const SceneSettings&) = default;
};

// Writes the settings' children into the "SceneInfo" element the caller has
// opened (the caller adds the motion bindings before closing it).
void writeSceneInfoXml(XmlWriter& writer, const SceneSettings& settings);
// Applies one child of "SceneInfo" (or of an older frame) to the settings;
// false, with nothing read, for a name that is not a setting.
bool readSceneInfoChildXml(XmlReader& reader, SceneSettings& settings);
