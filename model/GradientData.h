#pragma once

#include "model/GradientStops.h"

#include <QBrush>
#include <QColor>
#include <QRectF>

#include <vector>

// A paint: a solid colour (one stop) or a linear or radial gradient (two stops
// or more). Setters that say so normalise; plain field writes do not.
class GradientData {
public:
    // Direction codes offered by the user interface.
    enum Direction {
        TopToBottom = 0,
        BottomToTop = 1,
        LeftToRight = 2,
        RightToLeft = 3,
        Radial = 4,
        RadialLegacy = 5, // accepted on input; normalisation turns it into Radial
    };

    // One opaque white stop. Built in place: every segment starts with one.
    GradientData()
        : stops(GradientStop{0.0, QColor(255, 255, 255, 255)}) {}

    // The default paint is one stop at 0: only its colour changes.
    static GradientData fromColor(const QColor& color) {
        GradientData paint;
        paint.stops.front().color = color;
        return paint;
    }
    static GradientData fromColors(const QColor& start, const QColor& end, int directionCode);

    // The direction code that `type` and `angle` stand for.
    static int directionOf(int type, double angle);
    // An angle brought into [0, 360); anything not finite becomes 0.
    // Most angles are in range already (every normalised paint's).
    static double wrapAngle(double angle) {
        return angle >= 0.0 && angle < 360.0 ? angle : wrapOutOfRange(angle);
    }

    QColor firstColor() const;
    QColor lastColor() const;
    bool isGradient() const { return stops.size() > 1; }
    QColor colorAt(double position) const;
    int derivedDirection() const { return directionOf(type, angle); }

    void normalize();
    void setColor(const QColor& color);
    void setEndColor(const QColor& color);
    void setStops(GradientStops newStops);
    void setType(int newType);
    void setAngle(double newAngle);
    void setDirection(int code);
    // On: a gradient stays, anything else becomes two stops of its first
    // colour. Off: solid of the first colour. Type and angle are kept.
    void setUseGradient(bool use);

    QBrush toBrush(const QRectF& rect) const;

    // Compares type, angle and stops with a tolerance of 1e-6; the stored
    // direction code takes no part.
    bool operator==(const GradientData& other) const;

    GradientStops stops;
    double angle = 90.0;
    int type = 0;
    int direction = TopToBottom;

private:
    static double wrapOutOfRange(double angle);
};

// A record's paint beside the end colour it keeps for a gradient switched off
// (segment stroke paint, polyfill fill). A gradient takes endColor as its last
// stop; a solid paint keeps it aside for later.
void setPaintEndColor(GradientData& paint, QColor& keptEndColor, const QColor& endColor);
// Switches the paint between solid `color` and a gradient from it to the kept
// end colour; type and angle survive a gradient switched off and on again.
void setPaintGradientEnabled(GradientData& paint, QColor& keptEndColor, const QColor& color,
                             bool on);

// The colour a fraction t of the way from one colour to another, channel by
// channel (alpha included), rounded half away from zero.
QColor mixColors(const QColor& from, const QColor& to, double t);
