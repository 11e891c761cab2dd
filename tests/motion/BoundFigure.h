#pragma once

// The motion tests' performer: figure 2 alone on the only layer at 24 fps,
// selected, with an empty binding the test fills in.

#include "core/Director.h"
#include "core/figures/SelectionService.h"
#include "model/Figure.h"
#include "motion/MotionService.h"

#include <QPointF>

#include <vector>

inline MotionBinding& placeBoundFigure(Director& hub, QPointF location,
                                       std::vector<Segment> segments) {
    Figure figure;
    figure.id = 2;
    figure.location = location;
    figure.segments = std::move(segments);
    hub.layers.assign(1, Layer());
    hub.layers[0].frames[0].figures = {figure};
    hub.currentLayer = 0;
    hub.fps = 24;
    hub.selection().selectedFigureIds = {2};
    MotionBinding& binding = hub.motion().motionBindings[2];
    binding.figureId = 2;
    return binding;
}
