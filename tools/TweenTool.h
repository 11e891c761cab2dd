#pragma once

#include "tools/Tool.h"

// Drags the tween path of the selected figure between keys.
class TweenTool : public Tool {
public:
    using Tool::Tool;

    // The drag under way, which the canvas shows as a guide: start, end and
    // handle in scene units, and the signed strength the handle gives.
    bool dragActive = false;
    QPointF start;
    QPointF end;
    QPointF handle;
    double strength = 0.0;
};
