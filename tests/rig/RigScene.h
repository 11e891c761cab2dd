#pragma once

// The rigged picture scene of the rig tests and the rig benchmarks: a
// 200 x 100 picture (image 5 in group 7) on segment 1 of figure 1, a root
// from (0, 0) down to (0, 100), so that picture point (u, v) lies at scene
// (200 u - 100, 100 v).
#include "core/Director.h"
#include "core/frames/PlaybackService.h"
#include "model/Image.h"
#include "model/ImageGroup.h"

#include <QPixmap>

#include <vector>

namespace RigScene {

inline Figure hostFigure() {
    Segment host;
    host.id = 1;
    host.parent = -1;
    host.setVector({0, 100});
    host.updateAngleAndLength();
    host.imageGroupId = 7;
    Figure figure;
    figure.id = 1;
    figure.segments = {host};
    return figure;
}

// The picture, and the host figure on each of the keys of the first layer;
// that layer and key 0 are current.
inline void setUp(Director& hub, const std::vector<int>& keys) {
    Image image;
    image.id = 5;
    image.pixmap = QPixmap(200, 100);
    hub.images = {image};
    ImageGroup group;
    group.groupId = 7;
    group.imageIds = {5};
    hub.imageGroups = {group};
    Layer& layer = hub.layers.front();
    layer.frames.clear();
    for (int key : keys) {
        Frame frame;
        frame.figures = {hostFigure()};
        layer.frames[key] = frame;
    }
    hub.currentLayer = 0;
    hub.playback().currentKey = 0;
}

} // namespace RigScene
