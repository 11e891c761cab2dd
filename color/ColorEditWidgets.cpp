/*
 * Draws the colour picker's gradient ramp, hue strip and saturation/value square, and turns mouse
 * positions into stop indices, ramp positions or HSV numbers. Each widget derives one rectangle
 * from its size (barRect, track or area) and uses it both to paint and to read the pointer. The
 * ramp changes none of its public fields but dragIndex: the owner writes the new stops and
 * selection and must then call update(). The two HSV widgets do store the new value, and schedule
 * a repaint before they report it. A drag runs from onDragStarted through the value reports to
 * onDragFinished.
 */
#include "color/ColorEditWidgets.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Arguments are copied in, so a callback that rewrites a widget's fields, such as hue, does not
// alter the values being reported.
template <typename Callback, typename... Args> void report(const Callback& callback, Args... args) {
    if (callback)
        callback(args...);
}

// Halves round away from zero, so 126.5 becomes 127.
int nearest(double value) {
    return int(std::lround(value));
}

// Used for both painting and hit testing, so a click matches what is drawn. The tip sits 1 px
// below the bar and the 13 px wide base 9 px below it: with the bar's bottom at 31 that is y 32 to
// 40.
QPolygonF handleTriangle(double x, int bottom) {
    return QPolygonF{QPointF(x, bottom + 1), QPointF(x - 6.5, bottom + 9),
                     QPointF(x + 6.5, bottom + 9)};
}

} // namespace

QBrush checkerboardBrush() {
    // Two opposite 6 px squares on a 12 px tile give an unbroken checkerboard when the brush
    // repeats it.
    QPixmap tile(12, 12);
    tile.fill(QColor(245, 245, 245));
    QPainter cells(&tile);
    cells.fillRect(0, 0, 6, 6, QColor(220, 220, 220));
    cells.fillRect(6, 6, 6, 6, QColor(220, 220, 220));
    // The painter must let go of the pixmap before the brush takes it.
    cells.end();
    return QBrush(tile);
}

// ---- Stop ramp -----------------------------------------------------------------------------

GradientStopRampWidget::GradientStopRampWidget(QWidget* parent)
    : QWidget(parent) {
    // barRect, handleTriangle and the remove buttons divide these 52 px between them: bar at y 4
    // to 31, handles at 32 to 40, buttons from 43. A new height means checking all three.
    setFixedHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, moves with no button down would not arrive, and the hover cursor and
    // tooltip would never change.
    setMouseTracking(true);
}

QSize GradientStopRampWidget::sizeHint() const {
    return {236, 52};
}

QRect GradientStopRampWidget::barRect() const {
    return rect().adjusted(6, 4, -6, -20);
}

double GradientStopRampWidget::stopX(double position) const {
    // Positions outside 0 to 1 are placed at the nearer end. At a width of 236 the bar starts at 6
    // and is 224 wide, so position 0.5 lands at x 118.
    const QRect bar = barRect();
    return bar.left() + bar.width() * std::clamp(position, 0.0, 1.0);
}

double GradientStopRampWidget::positionFromX(int x) const {
    const QRect bar = barRect();
    // A bar this narrow has no usable range. Returning here also keeps std::clamp from getting an
    // upper bound below its lower one, and the division from a zero width.
    if (bar.width() <= 1)
        return 0.0;
    return double(std::clamp(x, bar.left(), bar.right()) - bar.left()) / bar.width();
}

int GradientStopRampWidget::stopHandleAt(const QPoint& point) const {
    const int bottom = barRect().bottom();
    // paintEvent draws later stops over earlier ones, so searching backwards finds the handle the
    // user sees. The signed index lets the loop end below 0 and skip an empty list.
    for (int i = int(gradient.stops.size()) - 1; i >= 0; --i)
        if (handleTriangle(stopX(gradient.stops[std::size_t(i)].position), bottom)
                .containsPoint(point, Qt::OddEvenFill))
            return i;
    return -1;
}

int GradientStopRampWidget::removeButtonAt(const QPoint& point) const {
    // Same condition as in paintEvent: with a single stop no buttons are drawn, so none may be
    // hit.
    if (gradient.stops.size() < 2)
        return -1;
    for (int i = int(gradient.stops.size()) - 1; i >= 0; --i) {
        // Must stay equal to the button rectangle in paintEvent, 11 by 8 px and centred on the
        // stop's x.
        const QRectF button(stopX(gradient.stops[std::size_t(i)].position) - 5.5, height() - 9, 11,
                            8);
        if (button.contains(point))
            return i;
    }
    return -1;
}

void GradientStopRampWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (const int remove = removeButtonAt(at); remove >= 0) {
        report(onStopRemoved, remove);
    } else if (const int handle = stopHandleAt(at); handle >= 0) {
        // Set before the callbacks, so a listener can already read which stop is held. The drag
        // start is reported ahead of the selection change.
        dragIndex = handle;
        report(onDragStarted);
        report(onStopSelected, handle);
    } else if (barRect().contains(at)) {
        report(onStopAdded, positionFromX(int(event->position().x())));
    } else {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void GradientStopRampWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends a press and a release before the double click, so the drag begun by the first press
    // has already ended when the stop is removed.
    const int handle =
        event->button() == Qt::LeftButton ? stopHandleAt(event->position().toPoint()) : -1;
    if (handle >= 0 && onStopRemoved) {
        onStopRemoved(handle);
        event->accept();
        return;
    }
    // Qt's default handler calls mousePressEvent, so a quick second click on the bar or on a
    // remove button counts as another press.
    QWidget::mouseDoubleClickEvent(event);
}

void GradientStopRampWidget::mouseMoveEvent(QMouseEvent* event) {
    // The pointer may leave the bar during a drag, as positionFromX clamps it. dragIndex is not
    // adjusted here: an owner that reorders the stops while handling onStopMoved has to update it
    // too.
    if (dragIndex >= 0 && (event->buttons() & Qt::LeftButton)) {
        report(onStopMoved, dragIndex, positionFromX(int(event->position().x())));
        event->accept();
        return;
    }
    const QPoint at = event->position().toPoint();
    if (removeButtonAt(at) >= 0) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(tr("Remove color stop"));
    } else if (stopHandleAt(at) >= 0 || barRect().contains(at)) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QString());
    } else {
        unsetCursor();
        setToolTip(QString());
    }
    QWidget::mouseMoveEvent(event);
}

void GradientStopRampWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Reported before dragIndex is cleared, so the listener can still see which stop was moved.
    // The release after a stop was added or removed by a click reports nothing.
    if (event->button() == Qt::LeftButton && dragIndex >= 0)
        report(onDragFinished);
    dragIndex = -1;
    QWidget::mouseReleaseEvent(event);
}

void GradientStopRampWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect bar = barRect();
    QPainterPath shape;
    shape.addRoundedRect(bar, 5, 5);
    // Laid down first, so that translucent stops let the checks show through.
    painter.fillPath(shape, checkerboardBrush());
    const auto& stops = gradient.stops;
    if (stops.empty()) {
        painter.fillPath(shape, Qt::white);
    } else if (stops.size() == 1) {
        painter.fillPath(shape, stops.front().color);
    } else {
        QLinearGradient fill(bar.topLeft(), bar.topRight());
        // QGradient accepts positions from 0 to 1 only; the clamp also puts the colour where stopX
        // puts the handle.
        for (const GradientStop& stop : stops)
            fill.setColorAt(std::clamp(stop.position, 0.0, 1.0), stop.color);
        painter.fillPath(shape, fill);
    }
    painter.setPen(QColor(48, 48, 48, 160));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const bool selected = int(i) == selectedIndex;
        QPen pen(selected ? QColor(159, 218, 255) : QColor(56, 56, 56), selected ? 2 : 1);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::BevelJoin);
        painter.setPen(pen);
        painter.setBrush(stops[i].color);
        painter.drawPolygon(handleTriangle(stopX(stops[i].position), bar.bottom()));
    }
    if (stops.size() < 2)
        return;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const QRectF button(stopX(stops[i].position) - 5.5, height() - 9, 11, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(int(i) == selectedIndex ? QColor(96, 96, 96) : QColor(64, 64, 64));
        painter.drawRoundedRect(button, 2, 2);
        painter.setPen(QPen(QColor(228, 228, 228), 1.2));
        const double y = button.center().y();
        painter.drawLine(QPointF(button.left() + 2, y), QPointF(button.right() - 2, y));
    }
}

// ---- Hue slider ----------------------------------------------------------------------------

void PointDragWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Reported before takePoint, so a listener can record the old value before the first change.
    report(onDragStarted);
    takePoint(event->position().toPoint());
    event->accept();
}

void PointDragWidget::mouseMoveEvent(QMouseEvent* event) {
    // While the button is held Qt keeps sending moves from outside the widget, so takePoint must
    // cope with points beyond the edges.
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    takePoint(event->position().toPoint());
    event->accept();
}

void PointDragWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A quick second press reaches mousePressEvent through Qt's default double-click handler, so
    // its release still follows a reported start.
    if (event->button() == Qt::LeftButton)
        report(onDragFinished);
    QWidget::mouseReleaseEvent(event);
}

HueSliderWidget::HueSliderWidget(QWidget* parent)
    : PointDragWidget(parent) {
    setFixedSize(22, 176);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize HueSliderWidget::sizeHint() const {
    return {22, 176};
}

QRect HueSliderWidget::track() const {
    // The 6 px at each side hold the 5 px marker triangles. The 2 px at the bottom leave room for
    // the outline, which drawRect places one pixel past the rectangle.
    return contentsRect().adjusted(6, 1, -6, -2);
}

void HueSliderWidget::setHueFromPoint(const QPoint& point, bool notify) {
    const QRect t = track();
    if (t.isEmpty())
        return;
    // In the 176 px high widget the track starts at 1 and is 173 high: y 44 gives 43 / 173 * 359 =
    // 89.2, so hue 89.
    const double fraction =
        t.height() > 0 ? double(std::clamp(point.y(), t.top(), t.bottom()) - t.top()) / t.height()
                       : 0.0;
    hue = std::clamp(nearest(fraction * 359), 0, 359);
    update();
    // With notify false a caller can set the hue from a point without being called back.
    if (notify)
        report(onHueChanged, hue);
}

void HueSliderWidget::paintEvent(QPaintEvent*) {
    const QRect t = track();
    if (t.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient strip(t.topLeft(), t.bottomLeft());
    // Neighbouring hues here differ in one RGB channel, so plain blending between them yields pure
    // hues. The last is 359 because QColor's hue range ends there.
    const int hues[7] = {0, 60, 120, 180, 240, 300, 359};
    for (int i = 0; i < 7; ++i)
        strip.setColorAt(i / 6.0, QColor::fromHsv(hues[i], 255, 255));
    painter.fillRect(t, strip);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawRect(t);
    // Reverses setHueFromPoint: hue 89 gives 89 / 359 * 173 = 42.9, so the markers return to y 44.
    const int y = t.top() + nearest(hue / 359.0 * t.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawPolygon(QPolygonF{QPointF(0, y), QPointF(5, y - 4), QPointF(5, y + 4)});
    const int right = width() - 1;
    painter.drawPolygon(
        QPolygonF{QPointF(right, y), QPointF(right - 5, y - 4), QPointF(right - 5, y + 4)});
}

// ---- Saturation and value ------------------------------------------------------------------

SaturationValuePicker::SaturationValuePicker(QWidget* parent)
    : PointDragWidget(parent) {
    setFixedSize(176, 176);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

QSize SaturationValuePicker::sizeHint() const {
    return {176, 176};
}

QRect SaturationValuePicker::area() const {
    return contentsRect().adjusted(1, 1, -2, -2);
}

void SaturationValuePicker::setFromPoint(const QPoint& point, bool notify) {
    const QRect a = area();
    if (a.isEmpty())
        return;
    const double sx =
        a.width() > 0 ? double(std::clamp(point.x(), a.left(), a.right()) - a.left()) / a.width()
                      : 0.0;
    const double sy =
        a.height() > 0 ? double(std::clamp(point.y(), a.top(), a.bottom()) - a.top()) / a.height()
                       : 0.0;
    saturation = std::clamp(nearest(sx * 255), 0, 255);
    // Value grows upwards while y grows downwards, hence the flip: at y 44, sy is 43 / 173 = 0.249
    // and value becomes 192.
    value = std::clamp(nearest((1.0 - sy) * 255), 0, 255);
    update();
    if (notify)
        report(onChanged, saturation, value);
}

void SaturationValuePicker::paintEvent(QPaintEvent*) {
    const QRect a = area();
    if (a.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient across(a.topLeft(), a.topRight());
    across.setColorAt(0, Qt::white);
    // hue is a public field that can be written from outside, so it is clamped to the range
    // fromHsv accepts.
    across.setColorAt(1, QColor::fromHsv(std::clamp(hue, 0, 359), 255, 255));
    painter.fillRect(a, across);
    // Black whose alpha grows downwards scales each colour by its value. Over the blend from white
    // to the hue, this gives the HSV colour of every point without computing pixels one by one.
    QLinearGradient down(a.topLeft(), a.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, QColor(0, 0, 0, 255));
    painter.fillRect(a, down);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawRect(a);
    // The reverse of setFromPoint, kept in fractions: saturation 0 and value 255 put the ring on
    // the top left corner.
    const QPointF centre(a.left() + a.width() * saturation / 255.0,
                         a.top() + a.height() * (255 - value) / 255.0);
    painter.setBrush(Qt::NoBrush);
    // A white ring over a wider black one stays visible on light and dark colours alike.
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(centre, 6, 6);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(centre, 6, 6);
}
