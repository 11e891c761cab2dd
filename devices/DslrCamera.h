#pragma once

// A tethered stills camera as the stop-motion keys use it: its live-view
// focus check, moved by the arrow keys while zoomed or picking the point.
class DslrCamera {
public:
    virtual ~DslrCamera() = default;
    virtual bool isSessionOpen() const = 0;
    virtual bool isPickingFocusPoint() const = 0;
    virtual bool isZoomedForFocusCheck() const = 0;
    // Shifts the focus-check position; ignored unless the live view runs.
    virtual void moveFocusCheckLocation(int dx, int dy) = 0;
};
