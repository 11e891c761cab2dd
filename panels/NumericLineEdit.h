#pragma once

#include <QLineEdit>

class QDoubleValidator;
class QIntValidator;

// A one-line number field: it accepts whole numbers within its range (the
// decimal validator serves callers that want fractions).
class NumericLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit NumericLineEdit(QWidget* parent = nullptr);

    void setRange(double low, double high);
    // Shows the value clamped to the range.
    void setValue(double value);
    // The text as a whole number; 0 for text that is not one.
    int intValue() const;

private:
    QIntValidator* m_intValidator = nullptr;
    QDoubleValidator* m_doubleValidator = nullptr;
    double m_low = -2147483647.0;
    double m_high = 2147483647.0;
};
