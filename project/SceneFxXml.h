#pragma once

#include "assets/ProjectAssets.h"
#include "model/SceneFx.h"
#include "particles/ParticleSprites.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

class XmlReader;
class XmlWriter;

// Sprite file bytes by sprite reference, taken on the GUI thread for every
// "user:" and "project:" sprite a save refers to, so that the writer never
// reads the sprite registry.
using ParticleSpriteBlobs = std::map<QString, QByteArray>;

// What reading a scene effect needs beyond the body: the container's media
// and where sprites that come embedded are collected.
struct SceneFxReadContext {
    const AssetMap* assets = nullptr;
    ParticleSpriteMap* sprites = nullptr;
    // Counts sprite keys the media lack.
    MissingAssets* missing = nullptr;
};

// Text of an emitter's keyed position: "frame,x,y,x2,y2" joined by ";".
QString emitterMotionKeysText(const std::vector<EmitterMotionKey>& keys);
// Text of keyed sizes or areas: "frame,a,b" joined by ";".
QString frameSizeKeysText(const std::vector<EmitterSizeKey>& keys);
QString frameSizeKeysText(const std::vector<EmitterAreaKey>& keys);
// Entries without the right number of fields or with one that is no number
// are dropped; a negative frame is 0; a later entry for a frame replaces an
// earlier one. Texts beyond a few megabytes read as no keys.
std::vector<EmitterMotionKey> parseEmitterMotionKeys(const QString& text);
std::vector<EmitterSizeKey> parseEmitterSizeKeys(const QString& text);
std::vector<EmitterAreaKey> parseEmitterAreaKeys(const QString& text);

// One "SceneFx_<index>" element. Particle and light effects embed their
// "user:" or "project:" sprite from `sprites`: as an asset with an asset map,
// else as Base64 text.
void writeSceneFxXml(XmlWriter& writer, const SceneFx& fx, int index, AssetMap* assets,
                     const ParticleSpriteBlobs* sprites);
// The particle and light values beyond the base set, each only when it
// differs from a fresh effect's, and the embedded sprite.
void writeSceneFxExtrasXml(XmlWriter& writer, const SceneFx& fx, AssetMap* assets,
                           const ParticleSpriteBlobs* sprites);
// The "SceneFx_" element the reader stands on, children of every kind
// accepted; unknown children are skipped whole.
SceneFx readSceneFxXml(XmlReader& reader, const SceneFxReadContext& context);
