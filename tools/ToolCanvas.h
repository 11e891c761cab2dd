#pragma once

#include "core/LiveView.h"

#include <QPointF>

class Drawing;
class QString;

// What a canvas tool asks of the canvas widget it works on; the canvas
// implements it. Without one (tests without a canvas) such a tool does nothing.
class ToolCanvas : public LiveView<ToolCanvas> {
public:
    // Screen pixels per scene unit, the camera zoom included while the camera
    // framing is in force.
    virtual double zoomProduct() const = 0;
    // The freehand stroke being captured; the canvas previews it, with the
    // stroke id and the stamp figure the stroke will have, until it ends.
    virtual Drawing& liveStroke() = 0;
    virtual void showLiveStroke(const QString& id, int figureId) = 0;
    virtual void endLiveStroke() = 0;
    // The frame the live stroke was previewed on.
    virtual int liveStrokeFrame() const = 0;
    // The brush outline follows a change of the tool's state.
    virtual void refreshBrushCursor() = 0;
    // Paints again what the tool changed.
    virtual void refresh() = 0;

protected:
    virtual ~ToolCanvas() = default;
};
