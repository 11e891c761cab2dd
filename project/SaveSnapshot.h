#pragma once

#include "assets/EmbeddedAssets.h"
#include "brushes/StrokeBrushSettingsXml.h"
#include "model/ColorPalette.h"
#include "core/motion/MotionBindingXml.h"
#include "model/Layer.h"
#include "project/SceneInfoXml.h"
#include "stopmotion/StopMotionSections.h"

#include <QImage>
#include <QList>
#include <QString>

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
    StopMotionSections stopMotion;
    // The bindings the file keeps: the project's, or a library item's.
    MotionBindings motionBindings;
    QImage cover;
    QList<QImage> previewReel;
};

// A library item (".vxlib", any letter case) rather than a project.
bool isLibraryItemPath(const QString& path);
