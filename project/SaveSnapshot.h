#pragma once

#include "assets/BrushReferenceSnapshot.h"
#include "assets/EmbeddedAssets.h"
#include "assets/ProjectAssets.h"
#include "assets/StrokeBrushSettingsXml.h"
#include "core/clips/Character.h"
#include "model/ColorPalette.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"
#include "model/PropKeyframes.h"
#include "model/SoundClips.h"
#include "motion/MotionBindingXml.h"
#include "project/SceneFxXml.h"
#include "project/SceneInfoXml.h"
#include "stopmotion/StopMotionSections.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <map>
#include <vector>

// The copy of the scene a save writes from. It is taken on the GUI thread and
// read only by the writer, so the writer never touches live state.
struct SaveSnapshot {
    QString savePath;
    SceneSettings scene;
    std::vector<Layer> layers;
    ColorPalette palette;
    ProjectBrushPresets brushPresets;
    EmbeddedAssets embeddedStamps;
    EmbeddedAssets embeddedTextures;
    // How the brush indices of the scene are named in the file.
    BrushReferenceSnapshot brushReferences;
    StopMotionSections stopMotion;
    // The bindings the file keeps: the project's, or a library item's.
    MotionBindingMap motionBindings;
    MotionOptions motionOptions;
    SoundClips soundClips;
    PropKeyframes propKeyframes;
    // The files of the user and project particle sprites the scene effects use.
    ParticleSpriteBlobs particleSprites;
    // The bytes of every sound kept in the project that the scene refers to.
    AssetMap soundAssets;
    std::map<int, QColor> markers;
    // Frame thumbnails; written only with the preview flag.
    std::map<int, QImage> thumbnails;
    // Off for autosaves: no thumbnails and no preview reel.
    bool preview = true;
    std::vector<ImageGroup> imageGroups;
    // Without their pixmaps: the writer needs only the encoded bytes.
    std::vector<Image> images;
    std::vector<Group> clips;
    std::vector<Character> characters;
    QImage cover;
    QList<QImage> previewReel;
};

// A library item (".vxlib", any letter case) rather than a project.
bool isLibraryItemPath(const QString& path);
