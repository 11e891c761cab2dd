#pragma once

#include "tools/InkStrokeTool.h"

// The pencil: an unstabilized freehand stroke that redraws the stroke it
// starts on.
class PencilTool : public InkStrokeTool {
public:
    explicit PencilTool(Hub* hub);

protected:
    void pickTarget(QPointF point) override;
    int stabilization() const override { return 0; }
};
