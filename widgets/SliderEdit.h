#pragma once

#include <QPointF>
#include <QWidget>

class NumericLineEdit;
class WheelUnlessFocusedSlider;

// A horizontal slider with a number field to its right, both showing one
// value within a range. Drag, click or scroll the slider, type or scrub the
// field, Shift-drag the slider for fine steps, double-click either to
// restore the default. Reports (value, dragging): true for every step of a
// gesture in progress, false once for its final value and for clicks, keys,
// typing and resets.
class SliderEdit : public QWidget {
    Q_OBJECT

public:
    explicit SliderEdit(QWidget* parent = nullptr);

    // None of the configuring calls report.
    void setRange(double min, double max);
    void range(double& min, double& max) const;
    // Rounding step of the linear scale; also the field's scrub step.
    void setStep(double step);
    void setDecimals(int decimals);
    // Clamped into the range in force at the call.
    void setDefaultValue(double value);
    void useDecimalInput();
    // Also turns the two-rate scale off.
    void useIntegerInput();
    // The two-rate scale: the slider's first half covers min..split in steps
    // of stepBelow, its second half split..max in steps of stepAbove.
    void setSplitScale(double split, double stepBelow, double stepAbove);
    void clearSplitScale();
    // The field 45 wide, the slider the rest when that leaves it above 75.
    void setTotalWidth(int width);
    void setEditWidth(int width);
    void setEditVisible(bool visible);

    // Clamps, rounds to the step and shows the value without reporting.
    void setValue(double value);
    void setValueAndNotify(double value);
    // The value the field shows.
    double editValue() const;

    int valueToSlider(double value) const;
    double sliderToValue(int position) const;

    WheelUnlessFocusedSlider* slider() const { return m_slider; }
    NumericLineEdit* field() const { return m_field; }

signals:
    void valueChanged(double value, bool dragging);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateSliderRange();
    void sliderMoved(int position);
    void fieldTextChanged();
    void startFineDrag(const QPointF& globalPosition);
    void fineDragTo(const QPointF& globalPosition);
    void report(double value, bool dragging);
    double clampedSplitPoint() const;

    double m_step = 1.0;
    bool m_integerMode = false;
    double m_defaultValue = 0.0;
    bool m_fineDragging = false;
    QPointF m_fineStart;
    double m_fineStartValue = 0.0;
    bool m_splitScale = false;
    double m_splitPoint = 0.0;
    double m_stepBelowSplit = 0.1;
    double m_stepAboveSplit = 1.0;
    WheelUnlessFocusedSlider* m_slider = nullptr;
    NumericLineEdit* m_field = nullptr;
    // The field is moving the slider: the slider's report stands for both.
    bool m_fieldMovingSlider = false;
    // The last report was a step of a gesture, so its end still owes one.
    bool m_gestureOpen = false;
};
