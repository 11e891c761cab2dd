/*
 * Shares one range between the validators and setValue, so typed text and values set by code meet
 * the same bounds.
 */
#include "panels/NumericLineEdit.h"

#include <QDoubleValidator>
#include <QIntValidator>

#include <algorithm>
#include <cmath>

NumericLineEdit::NumericLineEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_intValidator(new QIntValidator(this))
    , m_doubleValidator(new QDoubleValidator(this)) {
    setValidator(m_intValidator);
}

void NumericLineEdit::setRange(double low, double high) {
    m_low = low;
    m_high = high;
    // Rounded inwards, so a range of 0.5 to 9.5 lets only 1 to 9 be typed.
    m_intValidator->setRange(int(std::ceil(low)), int(std::floor(high)));
    m_doubleValidator->setRange(low, high);
}

void NumericLineEdit::setValue(double value) {
    const double clamped = std::clamp(value, m_low, std::max(m_low, m_high));
    setText(QString::number(std::lround(clamped)));
}

int NumericLineEdit::intValue() const {
    bool ok = false;
    const int value = text().toInt(&ok);
    return ok ? value : 0;
}
