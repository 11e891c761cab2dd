/*
 * Small helpers that turn modifier keys, pressure and zoom into stroke settings; they keep no
 * state and read the tool settings through the hub.
 */
#include "tools/StrokeInput.h"

#include "core/Hub.h"
#include "core/Tool.h"
#include "core/ToolSettingsService.h"

#include <algorithm>
#include <cmath>

Qt::KeyboardModifiers exactModifiers(Qt::KeyboardModifiers modifiers) {
    return modifiers &
           (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

Qt::KeyboardModifiers exactModifiers(const ToolPointerEvent& event) {
    return exactModifiers(event.modifiers);
}

bool straightLineMode(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier) && !(modifiers & Qt::AltModifier);
}

QPointF snapLineAngle(QPointF start, QPointF point, bool snap) {
    const QPointF d = point - start;
    const double length = std::hypot(d.x(), d.y());
    if (!snap || length < 1e-6)
        return point;
    constexpr double step = 0.2617993877991494;
    // Rounds the direction but keeps the length: (10, 2) from the origin lies at 11.3 degrees and
    // turns to 15, giving about (9.85, 2.64).
    const double angle = std::round(std::atan2(d.y(), d.x()) / step) * step;
    return start + QPointF(std::cos(angle), std::sin(angle)) * length;
}

double minimumSampleDistance(double zoom) {
    // Zoom 1 gives 2 scene units; at zoom 4 the 0.5 is raised to 0.75.
    return std::max(2 / std::max(zoom, 0.001), 0.75);
}

double pressPressure(Hub& hub, const ToolPointerEvent& event) {
    return event.pen || hub.toolSettings().getToolPressureEnabled() ? event.pressure : 1.0;
}

bool strokeSnapActive(Hub& hub, Qt::KeyboardModifiers modifiers) {
    // Alt alone inverts the setting, so it also switches snapping off when the setting is on.
    return (exactModifiers(modifiers) == Qt::AltModifier) != hub.toolSettings().snapEnabled;
}

double strokeSnapRadius(Hub& hub, double zoom) {
    return std::clamp(hub.toolSettings().snapRadius, 2, 36) / std::max(zoom, 0.001);
}
