#pragma once

#include "assets/ProjectAssets.h"
#include "project/SceneFxXml.h"

class XmlReader;
class XmlWriter;
struct PropKeyframes;

// "PropKeyframes": one "PropKeyframe_<frame>" child per keyed frame with the
// camera, sound, background, scene-effect, physics-marker and wind values
// keyed there, then the scene-effect clips. Nothing when every track and the
// clip list are empty.
void writePropKeyframesXml(XmlWriter& writer, const PropKeyframes& keys, AssetMap* assets,
                           const AssetMap* soundAssets, const ParticleSpriteBlobs* sprites);
// Reads the element the reader stands on into tracks the caller emptied. A
// frame child makes its frame hold exactly what it states, so a later child
// for the same frame replaces an earlier one; frames outside the timeline are
// skipped.
void readPropKeyframesXml(XmlReader& reader, PropKeyframes& keys,
                          const SceneFxReadContext& context);
