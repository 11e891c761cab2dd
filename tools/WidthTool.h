#pragma once

#include "tools/SculptTool.h"

#include <QElapsedTimer>

// The width brush: thickens or thins the drawn strokes under it. Its moves
// come at most once a frame; the last one held back applies at the release.
class WidthTool : public SculptTool {
public:
    explicit WidthTool(Hub* hub);
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;

private:
    QElapsedTimer throttle;
    bool pending = false;
    QPointF pendingPoint;
    double pendingPressure = 1.0;
};
