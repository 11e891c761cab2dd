/*
 * Keeps a paint's stops, type, angle and direction code consistent, and turns them into colours or
 * Qt brushes. Most setters finish in normalize(), which sorts and merges stops, wraps the angle
 * and derives the direction again; setType() and setAngle() only refresh the direction. Type and
 * angle are what drawing reads, while the direction code is derived from them. colorAt() relies on
 * sorted stops, so code that writes the fields directly has to normalize before sampling.
 */
#include "model/GradientData.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStopTolerance = 1e-6;

const QColor& opaqueWhite() {
    static const QColor white(255, 255, 255, 255);
    return white;
}

// A position clamped into [0, 1]; NaN from a damaged file counts as 0 so that
// sorting stays well defined.
double clampUnit(double position) {
    // std::clamp would hand NaN back unchanged, since its comparisons are all false.
    if (std::isnan(position))
        return 0.0;
    return std::clamp(position, 0.0, 1.0);
}

bool near(double a, double b) {
    return std::abs(a - b) <= kStopTolerance;
}

} // namespace

// Normalizing last also turns the direction code 5 into Radial, because setDirection() stores the
// code as given.
GradientData GradientData::fromColors(const QColor& start, const QColor& end, int directionCode) {
    GradientData paint;
    paint.stops = {{0.0, start}, {1.0, end}};
    paint.setDirection(directionCode);
    paint.normalize();
    return paint;
}

double GradientData::wrapOutOfRange(double value) {
    if (!std::isfinite(value))
        return 0.0;
    // fmod keeps the sign of its dividend: 450 gives 90, while -90 stays -90 and needs the full
    // turn added to become 270.
    double wrapped = std::fmod(value, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    // A tiny negative remainder plus 360 rounds to 360 itself.
    if (wrapped >= 360.0)
        wrapped = 0.0;
    return wrapped;
}

// Picks the nearest of the four axis directions, measured around the circle. At 300 degrees the
// gap to 0 is min(300, 60) = 60 and the gap to 270 is 30, so the answer is BottomToTop.
int GradientData::directionOf(int paintType, double paintAngle) {
    if (paintType == 1)
        return Radial;
    const double a = wrapAngle(paintAngle);
    // The angles the directions set, nearly every paint's, are their own
    // nearest candidate.
    if (a == 90.0)
        return TopToBottom;
    if (a == 0.0)
        return LeftToRight;
    struct Candidate {
        double angle;
        int code;
    };
    static constexpr Candidate candidates[] = {
        {0.0, LeftToRight}, {90.0, TopToBottom}, {180.0, RightToLeft}, {270.0, BottomToTop}};
    int best = LeftToRight;
    double bestGap = 360.0;
    for (const Candidate& c : candidates) {
        const double diff = std::abs(a - c.angle);
        const double gap = std::min(diff, 360.0 - diff);
        // The strict comparison lets the earlier candidate win a tie: 45 and 315 degrees both give
        // LeftToRight.
        if (gap < bestGap) {
            bestGap = gap;
            best = c.code;
        }
    }
    return best;
}

QColor GradientData::firstColor() const {
    return stops.empty() ? opaqueWhite() : stops.front().color;
}

QColor GradientData::lastColor() const {
    return stops.size() >= 2 ? stops.back().color : firstColor();
}

// Positions outside the stops take the nearest end colour. With black at 0 and white at 1,
// position 0.25 mixes each colour channel to 63.75, rounded to 64.
QColor GradientData::colorAt(double position) const {
    if (stops.empty())
        return opaqueWhite();
    if (stops.size() == 1)
        return stops.front().color;
    const double t = clampUnit(position);
    if (stops.front().position >= t || near(stops.front().position, t))
        return stops.front().color;
    if (t >= stops.back().position || near(t, stops.back().position))
        return stops.back().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        const GradientStop& stop = stops[i];
        if (stop.position >= t || near(stop.position, t)) {
            const GradientStop& previous = stops[i - 1];
            const double span = stop.position - previous.position;
            // Two stops this close form a hard edge; returning here also avoids dividing by a zero
            // span.
            if (span <= kStopTolerance)
                return stop.color;
            return mixColors(previous.color, stop.color, (t - previous.position) / span);
        }
    }
    return stops.back().color;
}

// Leaves at least one stop, valid colours, positions in [0, 1] and a derived direction. A gradient
// whose stops all merge ends up as a solid paint.
void GradientData::normalize() {
    if (stops.empty())
        stops.push_back({0.0, opaqueWhite()});
    for (GradientStop& stop : stops) {
        stop.position = clampUnit(stop.position);
        if (!stop.color.isValid())
            stop.color = opaqueWhite();
    }
    // Every segment holds a gradient of a stop or two, normalized as each is
    // read: sorted stops are left as they are, and merging needs no copy.
    // A solid paint's one stop has nothing to sort or merge.
    if (stops.size() > 1) {
        const auto before = [](const GradientStop& a, const GradientStop& b) {
            return a.position < b.position;
        };
        // The sort has to be stable because the merge below lets the later of two coinciding stops
        // set the colour: red then blue, both at 0.5, become one blue stop.
        if (!std::is_sorted(stops.begin(), stops.end(), before))
            std::stable_sort(stops.begin(), stops.end(), before);
        size_t kept = 0;
        for (size_t i = 0; i < stops.size(); ++i) {
            // Compares with the last stop kept, not with the previous input stop, so a run of tiny
            // steps cannot merge across more than the tolerance.
            if (kept > 0 && near(stops[i].position, stops[kept - 1].position))
                stops[kept - 1].color = stops[i].color;
            else
                stops[kept++] = stops[i];
        }
        stops.erase(stops.begin() + qsizetype(kept), stops.end());
    }
    angle = wrapAngle(angle);
    type = std::clamp(type, 0, 1);
    direction = derivedDirection();
}

// On a gradient this recolours the first stop and leaves the others.
void GradientData::setColor(const QColor& color) {
    if (stops.empty())
        stops.push_back({0.0, color});
    else
        stops.front().color = color;
    normalize();
}

// A solid paint becomes a gradient here; use setPaintEndColor() where it has to stay solid.
void GradientData::setEndColor(const QColor& color) {
    if (stops.size() >= 2)
        stops.back().color = color;
    else
        stops = {{0.0, firstColor()}, {1.0, color}};
    normalize();
}

void GradientData::setStops(GradientStops newStops) {
    stops = std::move(newStops);
    normalize();
}

// The angle is left alone even for a radial paint, so switching back to linear restores the former
// slant.
void GradientData::setType(int newType) {
    type = std::clamp(newType, 0, 1);
    direction = derivedDirection();
}

void GradientData::setAngle(double newAngle) {
    angle = wrapAngle(newAngle);
    direction = derivedDirection();
}

// Out-of-range codes are clamped, so -1 acts as TopToBottom and 9 as a radial code. Radial codes
// keep the angle.
void GradientData::setDirection(int code) {
    direction = std::clamp(code, 0, 5);
    switch (direction) {
    case TopToBottom:
        type = 0;
        angle = 90.0;
        break;
    case BottomToTop:
        type = 0;
        angle = 270.0;
        break;
    case LeftToRight:
        type = 0;
        angle = 0.0;
        break;
    case RightToLeft:
        type = 0;
        angle = 180.0;
        break;
    default:
        type = 1;
        break;
    }
}

void GradientData::setUseGradient(bool use) {
    const QColor first = firstColor();
    QColor end = first;
    // The end colour is a local that is dropped afterwards, so switching off and on again through
    // this method does not bring the old end colour back.
    setPaintGradientEnabled(*this, end, first, use);
}

QBrush GradientData::toBrush(const QRectF& rect) const {
    if (stops.empty())
        return QBrush(opaqueWhite());
    if (stops.size() == 1)
        return QBrush(stops.front().color);
    if (type == 1) {
        // The radius follows the longer side: a 200 by 100 rectangle gets 130.
        QRadialGradient gradient(rect.center(), 0.65 * std::max(rect.width(), rect.height()));
        for (const GradientStop& stop : stops)
            gradient.setColorAt(clampUnit(stop.position), stop.color);
        return QBrush(gradient);
    }
    const double radians = wrapAngle(angle) * M_PI / 180.0;
    // Half the diagonal makes the axis long enough for every angle. A 300 by 400 rectangle gives
    // 250, so at 90 degrees the gradient runs from 250 above the centre to 250 below it, as y
    // grows downwards.
    const double half = 0.5 * std::hypot(rect.width(), rect.height());
    const QPointF offset(half * std::cos(radians), half * std::sin(radians));
    QLinearGradient gradient(rect.center() - offset, rect.center() + offset);
    for (const GradientStop& stop : stops)
        gradient.setColorAt(stop.position, stop.color);
    return QBrush(gradient);
}

bool GradientData::operator==(const GradientData& other) const {
    if (type != other.type || !near(angle, other.angle) || stops.size() != other.stops.size())
        return false;
    for (size_t i = 0; i < stops.size(); ++i) {
        // Only positions and the angle have a tolerance; colours must match exactly.
        if (!near(stops[i].position, other.stops[i].position) ||
            stops[i].color != other.stops[i].color)
            return false;
    }
    return true;
}

QColor mixColors(const QColor& from, const QColor& to, double t) {
    const auto channel = [t](int a, int b) {
        const double value = std::round(a + (b - a) * t);
        // The NaN test comes before the cast, which would be undefined for NaN; the clamp covers a
        // t outside [0, 1] that overshoots a channel.
        return std::isnan(value) ? a : static_cast<int>(std::clamp(value, 0.0, 255.0));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()), channel(from.alpha(), to.alpha()));
}

void setPaintEndColor(GradientData& paint, QColor& keptEndColor, const QColor& endColor) {
    if (paint.isGradient())
        paint.setEndColor(endColor);
    else
        keptEndColor = endColor;
}

void setPaintGradientEnabled(GradientData& paint, QColor& keptEndColor, const QColor& color,
                             bool on) {
    // Saved because both branches replace the whole paint. Turning on a 45 degree paint passes
    // LeftToRight, which would leave the angle at 0 without the restore at the end.
    const int oldType = paint.type;
    const double oldAngle = paint.angle;
    if (on) {
        if (paint.isGradient())
            return;
        paint = GradientData::fromColors(color, keptEndColor, paint.derivedDirection());
    } else {
        // Only a real gradient updates the kept colour; switching off a paint that is already
        // solid must not overwrite it. Stops between the first and the last are lost.
        if (paint.isGradient())
            keptEndColor = paint.lastColor();
        paint = GradientData::fromColor(color);
    }
    paint.setType(oldType);
    paint.setAngle(oldAngle);
}
