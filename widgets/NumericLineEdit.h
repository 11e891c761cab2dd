#pragma once

#include <QLineEdit>
#include <QPoint>

class QDoubleValidator;
class QIntValidator;

// The one-line number field: a decimal with a fixed number of decimals or an
// integer. Dragging sideways with the left button scrubs the value; a click
// edits the text. Reports (value, dragging): true for every scrub step, false
// once when the field is left with a changed value.
class NumericLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit NumericLineEdit(QWidget* parent = nullptr);

    // The number shown, read in the user's locale, else in the C locale; 0
    // when neither reads it.
    double value() const;
    // Clamps into the range and shows the value; emits nothing of its own.
    void setValue(double value);
    void range(double& bottom, double& top) const;
    // Does not re-clamp the text shown.
    void setRange(double bottom, double top);
    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }
    // Keeps the field at least `minimum` pixels wide, and wide enough to
    // show either end of its range in full, in whatever font, style, range
    // and decimals it gets from then on.
    void fitWidthToRange(int minimum);
    void useDecimalValidator();
    void useIntegerValidator();
    bool integerMode() const { return m_integerMode; }
    // What one scrub step adds; two pixels make a step.
    void setDragStep(double step) { m_dragStep = step; }
    double dragStep() const { return m_dragStep; }
    // True from a press in the field to the release.
    bool isPressed() const { return m_pressed; }
    // Abandons a half-typed entry: shows the value the field was entered
    // with again and drops the focus without reporting.
    void cancelEdit();

    // Tab and Backtab move the focus on.
    bool tabNavigation = false;
    // A scrub past ±360 comes round by 360.
    bool wrapAngle = false;

signals:
    void valueChanged(double value, bool dragging);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString formatted(double value) const;
    void showValue(double value);
    void refit();
    void scrubStep(QMouseEvent* event);
    // Leaves the field: through a focus-out when it has the focus, so the
    // commit runs once either way.
    void dropFocus();
    void commit();

    bool m_scrubbing = false;
    int m_lastX = 0;
    QDoubleValidator* m_doubleValidator = nullptr;
    QIntValidator* m_intValidator = nullptr;
    bool m_editing = false;
    bool m_pressed = false;
    // What a commit compares with: the value when the field was entered or
    // last set by its owner, so an untouched visit reports nothing.
    double m_reference = 0.0;
    double m_dragStep = 1.0;
    bool m_integerMode = false;
    int m_decimals = 2;
    // The least width fitWidthToRange keeps; -1 while the width is the owner's.
    int m_fitMinimum = -1;
    QPoint m_pressPoint;
};
