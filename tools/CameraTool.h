#pragma once

#include "core/Tool.h"
#include "tools/ToolCanvas.h"

class ToolService;

// Frames the camera: the panel's knobs scale and turn it, its icons put
// scale or turn back, a drag beside the panel moves the camera, Control
// recentres it and Control+Alt takes the frame's camera key away. While a
// knob or the camera is dragged the dragged framing is what the canvas
// shows; the release keys it.
class CameraTool : public Tool {
public:
    enum class Drag { None, Scale, Rotation, Offset };

    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    bool worksOnView() const override { return true; }
    void deactivate() override { endDrag(); }

    Drag drag() const { return dragging; }
    // The framing the drag shows: the one shown at the press, with the dragged
    // part changed.
    const CameraFraming& draggedFraming() const { return framing; }
    // Drops the drag without keying it.
    void endDrag() { dragging = Drag::None; }

private:
    Drag dragging = Drag::None;
    CameraFraming framing;
    // The press point less the camera offset then shown.
    QPointF anchor;
};

// The camera tool of the tool service's registry; null before it is filled.
CameraTool* cameraTool(const ToolService& tools);
