#pragma once

#include "core/LiveView.h"

#include <QPointF>

class Drawing;
class QString;

// The camera framing as the canvas shows it: the offset in scene units, the
// rotation in degrees and the camera panel's scale value.
struct CameraFraming {
    QPointF offset;
    double rotation = 0;
    double scale = 1;
};

// What lies under a widget point of the camera panel, as it was last drawn.
enum class CameraControl {
    Outside,
    Panel,
    ScaleKnob,
    RotationKnob,
    ScaleIcon,
    RotationIcon,
    Reset
};

// The camera panel's sliders reach this far to each side of their centre.
constexpr double cameraSliderHalfWidth = 180;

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
    // The live stroke is a lasso until it ends: the canvas shows it as a line.
    virtual void showLiveLasso() = 0;
    // The frame the live stroke was previewed on.
    virtual int liveStrokeFrame() const = 0;
    // The brush outline follows a change of the tool's state.
    virtual void refreshBrushCursor() = 0;
    // Paints again what the tool changed.
    virtual void refresh() = 0;
    // Moves the view by widget pixels; the caller asks for the repaint.
    virtual void panView(const QPointF& widgetDelta) = 0;
    // The camera panel and the framing it shows.
    virtual CameraControl cameraControlAt(QPointF widgetPoint) const = 0;
    // The widget x the panel's sliders are centred on.
    virtual double cameraPanelCentre() const = 0;
    virtual CameraFraming shownCameraFraming() const = 0;
    // The camera framing applies to the view (camera preview or preview frame).
    virtual bool cameraFramingInForce() const = 0;

protected:
    virtual ~ToolCanvas() = default;
};
