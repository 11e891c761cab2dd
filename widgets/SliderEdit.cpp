/*
 * Keeps a slider and a number field on one value and merges their changes into a single stream of
 * reports. The field holds the value; valueToSlider derives the slider's integer position from it,
 * and sliderToValue goes back, rounding to the step. A slider move runs through sliderMoved, which
 * rewrites the field silently, and a text change runs through fieldTextChanged, which moves the
 * slider when its position differs. The event filter sees the children's mouse events first and
 * adds fine drags and the double-click reset. Both scales read the range from the field, so it has
 * to be set there before positions are computed.
 */
#include "widgets/SliderEdit.h"

#include "widgets/NumericLineEdit.h"
#include "widgets/WheelUnlessFocusedSlider.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int fieldWidth = 45;
// The slider has 100 positions per unit in the linear scale and 10000 in the
// two-rate scale.
constexpr double linearPositions = 100.0;
constexpr int splitPositions = 10000;

// A step of zero or less turns rounding off, which also avoids dividing by zero. With a step of
// 0.5, 1.3 gives round(2.6) * 0.5 = 1.5.
double roundToStep(double value, double step) {
    return step > 0.0 ? std::round(value / step) * step : value;
}

} // namespace

SliderEdit::SliderEdit(QWidget* parent)
    : QWidget(parent)
    , m_slider(new WheelUnlessFocusedSlider(Qt::Horizontal, this))
    , m_field(new NumericLineEdit(this)) {
    m_field->fitWidthToRange(fieldWidth);
    m_field->setDecimals(1);
    m_field->tabNavigation = true;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider, 0);
    layout->addWidget(m_field, 0);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_slider);
    setAccessibleDescription(tr("Combined slider and numeric input."));
    m_slider->installEventFilter(this);
    m_field->installEventFilter(this);
    connect(m_slider, &QSlider::valueChanged, this, &SliderEdit::sliderMoved);
    // The last valueChanged of a drag still counts as dragging, so the release adds the closing
    // report. Fine drags end through this connection too.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { report(editValue(), false); });
    connect(m_field, &QLineEdit::textChanged, this, &SliderEdit::fieldTextChanged);
}

void SliderEdit::setRange(double min, double max) {
    m_field->setRange(min, max);
    // The clamped split is stored, so narrowing the range moves it for good: a split of 5 becomes
    // 3 under 0..3 and stays 3 when the range grows to 0..10 again.
    if (m_splitScale)
        m_splitPoint = std::clamp(m_splitPoint, min, std::max(min, max));
    updateSliderRange();
}

void SliderEdit::range(double& min, double& max) const {
    m_field->range(min, max);
}

void SliderEdit::setStep(double step) {
    m_step = step;
    m_field->setDragStep(step);
    // The two-rate scale has fixed key steps, so only the linear slider depends on this step.
    if (!m_splitScale)
        updateSliderRange();
}

void SliderEdit::setDecimals(int decimals) {
    m_field->setDecimals(decimals);
    setValue(editValue());
}

void SliderEdit::setDefaultValue(double value) {
    double min = 0.0;
    double max = 0.0;
    range(min, max);
    // std::clamp needs its lower bound not to exceed the upper one; taking the larger of min and
    // max keeps that true for a reversed range, which then collapses to min.
    m_defaultValue = std::clamp(value, min, std::max(min, max));
}

// Both read the value before the field changes mode: a decimal text read as
// an integer would be lost.
void SliderEdit::useDecimalInput() {
    const double current = editValue();
    m_field->useDecimalValidator();
    m_field->setDecimals(1);
    // The mode has to change before the next two calls: updateSliderRange picks the key step by it
    // and setValue decides by it whether to round to the step.
    m_integerMode = false;
    updateSliderRange();
    setValue(current);
}

void SliderEdit::useIntegerInput() {
    const double current = editValue();
    if (m_splitScale) {
        m_splitScale = false;
        updateSliderRange();
    }
    m_field->useIntegerValidator();
    m_field->setDecimals(0);
    m_integerMode = true;
    updateSliderRange();
    setValue(current);
}

void SliderEdit::setSplitScale(double split, double stepBelow, double stepAbove) {
    m_splitPoint = split;
    m_splitScale = true;
    m_stepBelowSplit = stepBelow > 0.0 ? stepBelow : 0.1;
    m_stepAboveSplit = stepAbove > 0.0 ? stepAbove : 1.0;
    // The linear step is replaced as well, so after clearSplitScale values go on rounding to the
    // lower half's step until setStep is called.
    m_step = m_stepBelowSplit;
    m_field->setDragStep(m_stepBelowSplit);
    m_splitPoint = clampedSplitPoint();
    updateSliderRange();
}

void SliderEdit::clearSplitScale() {
    if (!m_splitScale)
        return;
    m_splitScale = false;
    updateSliderRange();
}

void SliderEdit::setTotalWidth(int width) {
    // The field gets its width first because the slider's share is computed from it: with the
    // field at 45, a total of 300 leaves the slider 255. At 120 or less the slider's own width is
    // left alone.
    m_field->fitWidthToRange(fieldWidth);
    if (width > 120)
        m_slider->setFixedWidth(width - m_field->width());
    setFixedWidth(width);
}

void SliderEdit::setEditWidth(int width) {
    m_field->fitWidthToRange(width);
}

void SliderEdit::setEditVisible(bool visible) {
    m_field->setVisible(visible);
}

void SliderEdit::setValue(double value) {
    double min = 0.0;
    double max = 0.0;
    range(min, max);
    value = std::clamp(value, min, std::max(min, max));
    // The trip through the slider position picks the half the value lies in and rounds with that
    // half's step.
    if (m_splitScale)
        value = sliderToValue(valueToSlider(value));
    else if (!m_integerMode)
        value = roundToStep(value, m_step);
    // Without the blockers each child would answer the change through sliderMoved or
    // fieldTextChanged, and a call meant to be silent would report.
    const QSignalBlocker sliderBlocker(m_slider);
    const QSignalBlocker fieldBlocker(m_field);
    m_slider->setValue(valueToSlider(value));
    m_field->setValue(value);
}

void SliderEdit::setValueAndNotify(double value) {
    setValue(value);
    // Reports what the field shows after clamping and rounding, which can differ from the
    // argument.
    report(editValue(), false);
}

double SliderEdit::editValue() const {
    return m_field->value();
}

double SliderEdit::clampedSplitPoint() const {
    double min = 0.0;
    double max = 0.0;
    range(min, max);
    return std::clamp(m_splitPoint, min, std::max(min, max));
}

void SliderEdit::updateSliderRange() {
    // setRange may push the slider's value to a new end; blocked, that does not come out as a
    // user's change.
    const QSignalBlocker blocker(m_slider);
    if (m_splitScale) {
        m_slider->setRange(0, splitPositions);
        m_slider->setSingleStep(1);
        m_slider->setPageStep(500);
        return;
    }
    double min = 0.0;
    double max = 0.0;
    range(min, max);
    m_slider->setRange(int(std::lround(min * linearPositions)),
                       int(std::lround(max * linearPositions)));
    // One key step moves by one value step: 0.1 is 10 positions, a whole unit in integer mode is
    // 100. The floor of 1 keeps the keys working for steps finer than a position.
    int single = 1;
    if (m_integerMode)
        single = 100;
    else if (m_step > 0.0)
        single = std::max(1, int(std::lround(m_step * linearPositions)));
    m_slider->setSingleStep(single);
    m_slider->setPageStep(10 * single);
}

// Values outside the range land on the nearest end. In the two-rate scale each side of the split
// fills half of the 10000 positions: with 0..10 split at 2, the value 1 gives 2500 and 6 gives
// 7500.
int SliderEdit::valueToSlider(double value) const {
    double min = 0.0;
    double max = 0.0;
    range(min, max);
    const double c = std::clamp(value, min, std::max(min, max));
    if (!m_splitScale)
        return int(std::lround(c * linearPositions));
    const double s = clampedSplitPoint();
    if (c <= s) {
        // When the split sits on the lower end this half has no width, and the fixed fraction
        // avoids a division by zero; the upper half does the same.
        const double t = s - min <= 1e-9 ? 0.0 : (c - min) / (s - min);
        return int(std::lround(0.5 * t * splitPositions));
    }
    const double t = max - s <= 1e-9 ? 1.0 : (c - s) / (max - s);
    return int(std::lround((0.5 + 0.5 * t) * splitPositions));
}

double SliderEdit::sliderToValue(int position) const {
    if (!m_splitScale) {
        const double v = position / linearPositions;
        return m_integerMode ? std::round(v) : roundToStep(v, m_step);
    }
    double min = 0.0;
    double max = 0.0;
    range(min, max);
    const double f = double(position) / splitPositions;
    const double s = clampedSplitPoint();
    // Position 5000 is the split itself and belongs to the lower half, matching c <= s in
    // valueToSlider. With 0..10 split at 2, position 7500 gives 2 * 0.25 * 8 + 2 = 6.
    const bool lower = f <= 0.5;
    const double v = lower ? 2.0 * f * (s - min) + min : 2.0 * (f - 0.5) * (max - s) + s;
    return roundToStep(std::clamp(v, min, std::max(min, max)),
                       lower ? m_stepBelowSplit : m_stepAboveSplit);
}

void SliderEdit::report(double value, bool dragging) {
    // Remembered before emitting, so the event filter knows whether a release of the field still
    // has to close a gesture.
    m_gestureOpen = dragging;
    emit valueChanged(value, dragging);
}

void SliderEdit::sliderMoved(int position) {
    const double value = sliderToValue(position);
    // Three gestures move the slider: its own drag, a fine drag, and a scrub of the field, which
    // arrives here through fieldTextChanged with the field pressed. Keys and typing match none of
    // them and report as final.
    const bool dragging =
        m_slider->isSliderDown() || m_fineDragging || (m_fieldMovingSlider && m_field->isPressed());
    {
        // The rewritten text would otherwise come back through fieldTextChanged and report a
        // second time.
        const QSignalBlocker blocker(m_field);
        m_field->setValue(value);
    }
    report(value, dragging);
}

void SliderEdit::fieldTextChanged() {
    const double value = m_field->value();
    const int position = valueToSlider(value);
    if (position != m_slider->value()) {
        // The slider reports for both, with the value the field then shows.
        m_fieldMovingSlider = true;
        m_slider->setValue(position);
        m_fieldMovingSlider = false;
        return;
    }
    // The slider emits nothing when its position stays the same, as when 1 becomes 1.0, so the
    // report has to come from here.
    report(value, m_field->isPressed());
}

void SliderEdit::startFineDrag(const QPointF& globalPosition) {
    m_fineDragging = true;
    m_fineStart = globalPosition;
    m_fineStartValue = editValue();
    // setSliderDown emits only when the state changes, so the slider must be down now for the
    // release to emit sliderReleased later.
    m_slider->setSliderDown(true);
}

void SliderEdit::fineDragTo(const QPointF& globalPosition) {
    const double dx = globalPosition.x() - m_fineStart.x();
    // Five pixels make one step.
    double next = 0.0;
    if (m_integerMode) {
        // Each move is measured from the start of the drag, not from the last event, so small
        // movements are not lost to rounding: 2 pixels add 0.4 and round away, 3 pixels add 0.6
        // and reach the next integer.
        next = std::round(m_fineStartValue + 0.2 * dx);
    } else {
        double rate = m_step;
        // The half is chosen by the value at the start, so the rate stays constant even when the
        // drag crosses the split.
        if (m_splitScale)
            rate = m_fineStartValue <= clampedSplitPoint() ? m_stepBelowSplit : m_stepAboveSplit;
        next = roundToStep(m_fineStartValue + rate * 0.2 * dx, rate);
    }
    setValue(next);
    // setValue is silent, so the step is reported here, with the value as clamped and rounded.
    report(editValue(), true);
}

bool SliderEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_slider && watched != m_field)
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);

    if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
        double min = 0.0;
        double max = 0.0;
        range(min, max);
        // Clamped again because the range may have changed since the default was set.
        const double value = std::clamp(m_defaultValue, min, std::max(min, max));
        {
            const QSignalBlocker sliderBlocker(m_slider);
            const QSignalBlocker fieldBlocker(m_field);
            m_field->setValue(value);
            m_slider->setValue(valueToSlider(value));
        }
        // This also marks the gesture as closed, so the release that follows a double-click on the
        // field does not report again.
        report(value, false);
        return true;
    }
    if (watched == m_field) {
        // A scrub of the field ends without a text change: its release
        // reports the final value, once.
        if (type == QEvent::MouseButtonRelease && m_gestureOpen)
            report(editValue(), false);
        return QWidget::eventFilter(watched, event);
    }

    const bool shift = mouse->modifiers().testFlag(Qt::ShiftModifier);
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && shift) {
        startFineDrag(mouse->globalPosition());
        return true;
    }
    if (type == QEvent::MouseMove && mouse->buttons().testFlag(Qt::LeftButton)) {
        // Pressing Shift in the middle of an ordinary drag switches to a fine drag from the
        // present value and pointer position, so nothing jumps. Once begun, it lasts until the
        // button is released, with or without Shift.
        if (shift && !m_fineDragging) {
            startFineDrag(mouse->globalPosition());
            return true;
        }
        if (!m_fineDragging)
            return QWidget::eventFilter(watched, event);
        fineDragTo(mouse->globalPosition());
        return true;
    }
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && m_fineDragging) {
        // Cleared before the slider is let up, because that call emits sliderReleased at once.
        m_fineDragging = false;
        // The slider's release reports the final value, once.
        m_slider->setSliderDown(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
