#pragma once

#include "model/Figure.h"

#include <QPointF>

// A physics ball: one round ellipse segment 40 px long below the origin, 25 px radius.
inline Figure physicsBall(int id, QPointF location) {
    Figure figure;
    figure.id = id;
    figure.location = location;
    figure.setPhysicsEnabled(true);
    Segment segment;
    segment.id = 1;
    segment.type = Segment::Ellipse;
    segment.dy = 40.0;
    segment.updateAngleAndLength();
    figure.segments.push_back(segment);
    return figure;
}
