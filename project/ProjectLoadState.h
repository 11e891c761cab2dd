#pragma once

#include "assets/EmbeddedAssets.h"
#include "assets/EmbeddedBrushAssets.h"
#include "assets/ProjectAssets.h"
#include "assets/StrokeBrushSettingsXml.h"
#include "core/clips/Character.h"
#include "io/ThumbnailDecoder.h"
#include "model/ColorPalette.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"
#include "model/PropKeyframes.h"
#include "model/SoundClips.h"
#include "motion/MotionBindingXml.h"
#include "particles/ParticleSprites.h"
#include "project/LayersXml.h"
#include "project/SceneInfoXml.h"
#include "stopmotion/StopMotionSections.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <map>
#include <vector>

// Everything a body read produces, filled from a fresh state, so that a
// failed read leaves the open project as it was. Opening applies it.
struct ProjectLoadState {
    // A fresh state for reading the file at `path`: one default layer, three
    // staging entries, the empty project palette.
    explicit ProjectLoadState(const QString& path = QString());

    QString path;
    // Read from a library item: the bindings read are the item's own.
    bool libraryItem = false;
    SceneSettings scene;
    std::vector<Layer> layers;
    std::vector<LayerStaging> staging;
    ColorPalette palette;
    bool paletteRead = false;
    ProjectBrushPresets brushPresets;
    EmbeddedAssets embeddedStamps;
    EmbeddedAssets embeddedTextures;
    // Custom brush references, read as placeholders until the embedded
    // stamps and textures are registered.
    EmbeddedReferences embeddedReferences;
    StopMotionSections stopMotion;
    MotionBindingMap motionBindings;
    MotionOptions motionOptions;
    SoundClips soundClips;
    PropKeyframes propKeyframes;
    // Sprites that came embedded and are not on this machine, registered as
    // the project's own when it is opened.
    ParticleSpriteMap particleSprites;
    // Thumbnails and markers by frame (also from older frame-major bodies),
    // and for older clips the frames of the clip's one layer.
    std::map<int, QImage> thumbnails;
    ThumbnailDecoder thumbnailDecoder;
    std::map<int, QColor> markers;
    std::vector<Frame> legacyFrames;
    std::vector<ImageGroup> imageGroups;
    std::vector<Image> images;
    std::vector<Group> clips;
    std::vector<Character> characters;
    // Container media by key while the body is read; emptied afterwards.
    AssetMap assets;
    // Embedded sound files ("RIFF" data) by key.
    AssetMap soundAssets;
    // Media the body names that the file does not hold.
    MissingAssets missing;
    // Why the read failed; empty on success.
    QString error;
    // What the read changed to make the file usable, for the user to know.
    QStringList adjusted;
};
