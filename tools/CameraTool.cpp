/*
 * Edits the camera framing by clicks and drags. A press copies the shown framing and chooses a
 * Drag from the control it hit, move changes only that copy, and release writes the dragged part
 * through SceneKeyService. Reset and the two icons write at once and start no drag. Controls are
 * hit in widget coordinates, while the camera offset is measured in event.position.
 */
#include "tools/CameraTool.h"

#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "model/ToolId.h"

#include <algorithm>
#include <cmath>

bool CameraTool::press(const ToolPointerEvent& event) {
    ToolCanvas* canvas = ToolCanvas::current();
    if (!canvas)
        return false;
    SceneKeyService& keys = hub->sceneKeys();
    framing = canvas->shownCameraFraming();
    // Masked to four keys so that other flags, such as the keypad one, cannot spoil the exact
    // comparisons below. Control with Shift matches neither of them and starts an offset drag.
    const Qt::KeyboardModifiers held = event.modifiers & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    switch (canvas->cameraControlAt(event.widgetPosition)) {
    case CameraControl::ScaleKnob:
        dragging = Drag::Scale;
        break;
    case CameraControl::RotationKnob:
        dragging = Drag::Rotation;
        break;
    case CameraControl::Reset:
        keys.resetCameraKey();
        canvas->refresh();
        break;
    case CameraControl::ScaleIcon:
        keys.setCameraScale(1.0);
        canvas->refresh();
        break;
    case CameraControl::RotationIcon:
        keys.setCameraRotation(0);
        canvas->refresh();
        break;
    case CameraControl::Panel:
        break;
    case CameraControl::Outside:
        if (held == (Qt::ControlModifier | Qt::AltModifier)) {
            if (hub->playback().playhead != 0) // the first camera key stays
                keys.clearCameraFrame();
            canvas->refresh();
        } else if (held == Qt::ControlModifier) {
            keys.setCameraOffset(QPointF());
            canvas->refresh();
        } else {
            dragging = Drag::Offset;
        }
        break;
    }
    // Keeps the camera from jumping to the pointer: a press at (50,20) with offset (10,0) gives
    // the anchor (40,20), and a move to (60,20) then gives the offset (20,0).
    anchor = event.position - framing.offset;
    return true;
}

bool CameraTool::move(const ToolPointerEvent& event) {
    ToolCanvas* canvas = ToolCanvas::current();
    if (!canvas || dragging == Drag::None)
        return false;
    const double fromCentre = event.widgetPosition.x() - canvas->cameraPanelCentre();
    switch (dragging) {
    case Drag::Scale:
        framing.scale = std::max(std::min(fromCentre + cameraSliderHalfWidth, 2 * cameraSliderHalfWidth), 1.0);
        break;
    case Drag::Rotation: {
        // The horizontal distance from the panel's centre is the rotation value itself: 1.5
        // becomes 0, while 2 stays 2.
        const double turn = std::clamp(fromCentre, -cameraSliderHalfWidth, cameraSliderHalfWidth);
        // Close to upright snaps to upright.
        framing.rotation = std::abs(turn) < 2 ? 0.0 : turn;
        break;
    }
    case Drag::Offset:
        // The framed view moves with the camera: dragging it there would chase itself.
        if (canvas->cameraFramingInForce())
            return true;
        framing.offset = event.position - anchor;
        break;
    case Drag::None:
        break;
    }
    canvas->refresh();
    return true;
}

// Writes once per drag and only the part that was dragged; the other parts of the copied framing
// are not written back.
bool CameraTool::release(const ToolPointerEvent&) {
    SceneKeyService& keys = hub->sceneKeys();
    switch (dragging) {
    case Drag::Scale:
        keys.setCameraScale(framing.scale);
        break;
    case Drag::Rotation:
        keys.setCameraRotation(framing.rotation);
        break;
    case Drag::Offset:
        keys.setCameraOffset(framing.offset);
        break;
    case Drag::None:
        break;
    }
    // Noted before the drag is cleared, so a click that dragged nothing returns false.
    const bool dragged = dragging != Drag::None;
    dragging = Drag::None;
    return dragged;
}

// The cast also gives null if the registry holds another kind of tool under this id.
CameraTool* cameraTool(const ToolService& tools) {
    return dynamic_cast<CameraTool*>(tools.toolObject(ToolId::Camera));
}
