// How the picker turns gestures on its colour controls into paint edits.
#include "color/ColorPickerPopup.h"

#include "color/ColorEditWidgets.h"
#include "widgets/AngleWheelWidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <utility>

namespace {

// Throttle of the reports while a control is held.
constexpr qint64 dragReportIntervalMs = 32;

} // namespace

// Hues are kept beside the stops, matched by index, because a grey made from RGB reports no hue of
// its own. A stop outside the list gives 0, so callers need no range check.
int ColorPickerPopup::storedHue(int stop) const {
    return stop >= 0 && stop < int(m_stopHues.size()) ? m_stopHues[std::size_t(stop)] : 0;
}

// Has to run after stops are added, removed or replaced, since m_stopHues is matched to them by
// index alone.
void ColorPickerPopup::rebuildStopHues() {
    // A grey keeps the hue the user gave its stop.
    std::vector<int> hues(m_paint.paint.stops.size(), 0);
    for (std::size_t i = 0; i < hues.size(); ++i) {
        const int hue = m_paint.paint.stops[i].color.hsvHue();
        // hsvHue() is -1 for a grey made from RGB. Such a stop takes the hue stored at the same
        // index before the rebuild, or 0 when the old list was shorter.
        hues[i] = hue >= 0 ? hue : (i < m_stopHues.size() ? m_stopHues[i] : 0);
    }
    m_stopHues = std::move(hues);
}

// Used after the list of stops itself changed. The hues come first because syncColorControls reads
// them through storedHue. Nothing is emitted here; the callers report the change afterwards.
void ColorPickerPopup::showChangedStops() {
    rebuildStopHues();
    // The previous value is put back rather than false, so a call nested in another update does
    // not lift the outer guard early.
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    showOnRamp();
    syncColorControls();
    syncModeUi();
    m_updatingUi = wasUpdating;
}

// Does nothing without a ramp, so the editing methods can call it unconditionally.
void ColorPickerPopup::showOnRamp() {
    if (!m_ramp)
        return;
    m_ramp->gradient = m_paint.paint;
    m_ramp->selectedIndex = m_selectedStop;
    m_ramp->update();
}

void ColorPickerPopup::syncColorControls() {
    if (!m_square)
        return;
    const auto& stops = m_paint.paint.stops;
    // A stale selection falls back to the nearest stop: 5 with three stops becomes 2. With no
    // stops the index is 0 and the controls show white.
    const int index = std::clamp(m_selectedStop, 0, std::max(0, int(stops.size()) - 1));
    const QColor color = stops.empty() ? QColor(Qt::white) : stops[std::size_t(index)].color;
    // Taken from the stored hues, not from the colour: after hue 210, typing #808080 gives a
    // colour with hue -1, yet the slider and the square stay at 210.
    const int hue = std::clamp(storedHue(index), 0, 359);
    // Setting the alpha slider can signal a change; the guard makes colorFromControls ignore it,
    // which would otherwise write the colour back through the rounded HSV values.
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    m_hue->hue = hue;
    m_square->hue = hue;
    m_square->saturation = std::clamp(color.hsvSaturation(), 0, 255);
    m_square->value = std::clamp(color.value(), 0, 255);
    m_hue->update();
    m_square->update();
    m_alpha->setValue(color.alpha());
    // Alpha goes last, as hexEditingFinished reads it: opaque red shows as #FF0000FF.
    m_hex->setText(QStringLiteral("#%1%2%3%4")
                       .arg(color.red(), 2, 16, QLatin1Char('0'))
                       .arg(color.green(), 2, 16, QLatin1Char('0'))
                       .arg(color.blue(), 2, 16, QLatin1Char('0'))
                       .arg(color.alpha(), 2, 16, QLatin1Char('0'))
                       .toUpper());
    m_updatingUi = wasUpdating;
}

// The common end of the colour controls, the hex field and the eyedropper. An invalid colour
// changes nothing, and an index out of range is clamped to an existing stop.
void ColorPickerPopup::setStopColor(int index, const QColor& color, bool notify) {
    if (!color.isValid())
        return;
    // A colour without a hue leaves the stored one alone, so the stop returns to its old hue once
    // it gets saturation again.
    if (index >= 0 && index < int(m_stopHues.size()) && color.hsvHue() >= 0)
        m_stopHues[std::size_t(index)] = color.hsvHue();
    auto& stops = m_paint.paint.stops;
    if (stops.empty()) {
        const GradientData solid = GradientData::fromColor(color);
        m_paint.paint.stops = solid.stops;
        m_selectedStop = 0;
        rebuildStopHues();
    } else {
        stops[std::size_t(std::clamp(index, 0, int(stops.size()) - 1))].color = color;
    }
    // While a control is held only the paint is changed here. The ramp and preview follow at the
    // pace of changeDuringDrag, and the other controls wait for endControlDrag.
    if (m_controlDragActive) {
        if (notify)
            changeDuringDrag();
        return;
    }
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    showOnRamp();
    syncColorControls();
    refreshPreview();
    m_updatingUi = wasUpdating;
    // A call made from within another update stays silent even with notify set; the code that
    // holds the guard decides on the report.
    if (notify && !wasUpdating)
        emitPaintChanged(false);
}

void ColorPickerPopup::alphaValueChanged(int) {
    colorFromControls();
}

// Reads the controls back into the selected stop. The hue comes from m_stopHues, so moving
// saturation or alpha does not disturb it.
void ColorPickerPopup::colorFromControls() {
    if (m_updatingUi)
        return;
    setStopColor(m_selectedStop,
                 QColor::fromHsv(storedHue(m_selectedStop), m_square->saturation, m_square->value,
                                 m_alpha->value()),
                 true);
}

void ColorPickerPopup::hueEdited(int hue) {
    if (m_updatingUi)
        return;
    if (m_selectedStop >= 0 && m_selectedStop < int(m_stopHues.size()))
        m_stopHues[std::size_t(m_selectedStop)] = hue;
    // Set here because setStopColor returns before syncColorControls during a drag, and the square
    // would otherwise keep the old hue until release.
    m_square->hue = std::clamp(hue, 0, 359);
    m_square->update();
    setStopColor(m_selectedStop,
                 QColor::fromHsv(std::clamp(hue, 0, 359), m_square->saturation, m_square->value,
                                 m_alpha->value()),
                 true);
}

void ColorPickerPopup::hexEditingFinished() {
    if (m_updatingUi)
        return;
    QString text = m_hex->text().trimmed();
    if (text.startsWith(QLatin1Char('#')))
        text.remove(0, 1);
    bool ok = false;
    // Six digits give an opaque colour, eight carry alpha in the lowest byte: 3366CC80 is red
    // 0x33, green 0x66, blue 0xCC, alpha 128. Text of another length, such as F00, parses as a
    // number but leaves the colour invalid.
    const uint value = text.toUInt(&ok, 16);
    QColor color;
    // The field shows and takes red, green, blue, then alpha.
    if (ok && text.size() == 6)
        color = QColor((value >> 16) & 255, (value >> 8) & 255, value & 255);
    else if (ok && text.size() == 8)
        color = QColor(value >> 24, (value >> 16) & 255, (value >> 8) & 255, value & 255);
    const auto& stops = m_paint.paint.stops;
    // The field also finishes when it loses focus, as when the picker closes:
    // the colour it already shows is no edit.
    const bool unchanged =
        !stops.empty() &&
        stops[std::size_t(std::clamp(m_selectedStop, 0, int(stops.size()) - 1))].color == color;
    // Unusable text is replaced by the stop's present colour; the paint is not touched.
    if (!color.isValid())
        syncColorControls();
    else if (!unchanged)
        setStopColor(m_selectedStop, color, true);
}

void ColorPickerPopup::beginControlDrag() {
    m_controlDragActive = true;
}

// Reports at once when the timer has never run or more than 32 ms have passed since the last
// flush. Changes 10 and 20 ms after a flush only set the flag; one at 40 ms goes out with the
// newest paint.
void ColorPickerPopup::changeDuringDrag() {
    m_changedDuringDrag = true;
    if (!m_throttle.isValid() || m_throttle.elapsed() > dragReportIntervalMs)
        flushDragChange();
}

// Clears the pending flag, so endControlDrag does not flush the same change again.
void ColorPickerPopup::flushDragChange() {
    m_throttle.restart();
    m_changedDuringDrag = false;
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    if (m_paint.paint.stops.size() >= 2)
        showOnRamp();
    refreshPreview();
    m_updatingUi = wasUpdating;
    if (!wasUpdating)
        emitPaintChanged(false);
}

// A change still held back by the throttle is flushed first, so the last position is not lost. The
// final emitPaintChanged(false) runs even when nothing is pending. Without a drag the call does
// nothing.
void ColorPickerPopup::endControlDrag() {
    if (!m_controlDragActive)
        return;
    if (m_changedDuringDrag)
        flushDragChange();
    m_controlDragActive = false;
    m_changedDuringDrag = false;
    // The dragged control led; the others follow now.
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    showOnRamp();
    syncColorControls();
    m_updatingUi = wasUpdating;
    emitPaintChanged(false);
}

void ColorPickerPopup::addStopAt(double position) {
    // Works on a copy, so colorAt below still samples the gradient as it was before the insertion.
    GradientStops stops = m_paint.paint.stops;
    if (stops.empty())
        stops.push_back({0.0, QColor(Qt::white)});
    if (stops.size() >= 2) {
        const double p = std::clamp(position, 0.0, 1.0);
        const QColor color = m_paint.paint.colorAt(p);
        // The new stop goes before the first one at or past p: with stops at 0, 0.5 and 1, p =
        // 0.25 lands at index 1. Past the last stop it is appended.
        const auto at = std::find_if(stops.begin(), stops.end(),
                                     [p](const GradientStop& stop) { return stop.position >= p; });
        m_selectedStop = int(at - stops.begin());
        stops.insert(at, {p, color});
    } else {
        const QColor color = stops.front().color;
        // A single colour becomes two equal stops, the second at the given position: 0.4 gives
        // stops at 0 and 0.4. The lower limit of 0.001 keeps it off the first.
        stops = {{0.0, color}, {std::clamp(position, 0.001, 1.0), color}};
        m_selectedStop = 1;
    }
    m_paint.paint.setStops(std::move(stops));
    // Clamped against the list the paint holds after setStops; the local one has been moved from.
    m_selectedStop = std::clamp(m_selectedStop, 0, int(m_paint.paint.stops.size()) - 1);
    showChangedStops();
    emitPaintChanged(false);
}

// A stop cannot pass its neighbours, so indexes, m_selectedStop and m_stopHues stay valid without
// a rebuild.
void ColorPickerPopup::moveStop(int index, double position, bool notify) {
    auto& stops = m_paint.paint.stops;
    if (stops.size() < 2)
        return;
    const int i = std::clamp(index, 0, int(stops.size()) - 1);
    // With stops at 0, 0.5 and 1 the middle one may go from 0.001 to 0.999. When the neighbours
    // are so close that high falls below low, the stop goes to low, since std::clamp needs ordered
    // bounds.
    const double low = i == 0 ? 0.0 : stops[std::size_t(i - 1)].position + 0.001;
    const double high =
        i == int(stops.size()) - 1 ? 1.0 : stops[std::size_t(i + 1)].position - 0.001;
    stops[std::size_t(i)].position = std::clamp(position, low, std::max(low, high));
    if (m_controlDragActive) {
        if (notify)
            changeDuringDrag();
        return;
    }
    showOnRamp();
    refreshPreview();
    if (notify)
        emitPaintChanged(false);
}

// The last remaining stop cannot be removed.
void ColorPickerPopup::removeStop(int index) {
    GradientStops stops = m_paint.paint.stops;
    if (stops.size() < 2)
        return;
    const int i = std::clamp(index, 0, int(stops.size()) - 1);
    stops.erase(stops.begin() + i);
    // Selects the stop left of the removed one: removing 2 selects 1, removing 0 selects the new
    // first stop.
    m_selectedStop = stops.size() == 1 ? 0 : std::clamp(i - 1, 0, int(stops.size()) - 1);
    // A gradient needs two stops, so with one left the paint becomes a plain colour.
    if (m_paint.paintMode == FillPaintData::Gradient && stops.size() == 1)
        m_paint.paintMode = FillPaintData::FirstColor;
    m_paint.paint.setStops(std::move(stops));
    showChangedStops();
    emitPaintChanged(false);
}

void ColorPickerPopup::selectSolidMode() {
    if (!m_updatingUi)
        selectPaintMode(FillPaintData::FirstColor, true);
}

void ColorPickerPopup::selectGradientMode() {
    if (!m_updatingUi)
        selectPaintMode(FillPaintData::Gradient, true);
}

// Modes other than these two are ignored. With notify false the mode changes without a signal.
void ColorPickerPopup::selectPaintMode(int mode, bool notify) {
    if (mode != FillPaintData::FirstColor && mode != FillPaintData::Gradient)
        return;
    GradientData& paint = m_paint.paint;
    if (mode == FillPaintData::Gradient) {
        if (paint.stops.empty())
            paint.stops.push_back({0.0, QColor(Qt::white)});
        // The second stop repeats the first colour, so switching to a gradient does not change the
        // look until a stop is edited.
        if (paint.stops.size() == 1)
            paint.stops.push_back({1.0, paint.stops.front().color});
    } else {
        // The other stops are dropped for good: going back to the gradient mode starts from this
        // one colour.
        paint.stops = GradientData::fromColor(paint.firstColor()).stops;
        m_selectedStop = 0;
    }
    m_paint.paintMode = mode;
    showChangedStops();
    if (notify) {
        emit gradientEnabledChanged(mode == FillPaintData::Gradient);
        emitPaintChanged(false);
    }
}

void ColorPickerPopup::directionChanged(int index) {
    if (m_updatingUi)
        return;
    m_paint.paint.setType(index);
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    // The wheel is read from the paint after setType, under the guard so that it does not come
    // back through angleEdited as a user's edit.
    m_angle->setAngle(m_paint.paint.angle);
    syncModeUi();
    m_updatingUi = wasUpdating;
    emit gradientDirectionChanged(m_paint.paint.derivedDirection());
    emitPaintChanged(false);
}

// Does not go through changeDuringDrag: each accepted call refreshes the preview and hands the
// dragging flag on to emitPaintChanged.
void ColorPickerPopup::angleEdited(double angle, bool dragging) {
    if (m_updatingUi || m_paint.paint.type == 1)
        return;
    m_paint.paint.setAngle(angle);
    refreshPreview();
    emitPaintChanged(dragging);
}
