/*
 * A number field that can be typed in or scrubbed by dragging sideways. The text itself holds the
 * value: value() parses it, and showValue() writes it back clamped and formatted. m_reference
 * keeps the value that commit() compares with, so an unchanged number is not announced. A scrub
 * emits valueChanged with true at each step, while commit(), reached mostly by losing focus, emits
 * it with false. m_editing separates typing, where the mouse selects text as usual, from the state
 * in which a drag scrubs.
 */
#include "widgets/NumericLineEdit.h"

#include <QCursor>
#include <QDialog>
#include <QDoubleValidator>
#include <QGuiApplication>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

// Only X11 lets a program move the pointer; elsewhere each scrub step is
// measured from where the last one ended.
bool canWarpPointer() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Without group separators 1234 shows as 1234, not 1,234.
QLocale numberLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

NumericLineEdit::NumericLineEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_doubleValidator(new QDoubleValidator(-360.0, 360.0, 2, this))
    , m_intValidator(new QIntValidator(0, 100, this)) {
    m_doubleValidator->setNotation(QDoubleValidator::StandardNotation);
    setValidator(m_doubleValidator);
    showValue(0.0);
}

// The user's locale is tried first, then plain C notation. Text that neither can read, an empty
// field included, counts as 0, and so does 12.5 in integer mode.
double NumericLineEdit::value() const {
    const QString shown = text();
    bool ok = false;
    if (m_integerMode) {
        const int number = QLocale().toInt(shown, &ok);
        if (ok)
            return number;
        const int plain = shown.toInt(&ok, 10);
        return ok ? plain : 0.0;
    }
    const double number = QLocale().toDouble(shown, &ok);
    if (ok)
        return number;
    const double plain = QLocale::c().toDouble(shown, &ok);
    return ok ? plain : 0.0;
}

QString NumericLineEdit::formatted(double value) const {
    // std::clamp needs its lower bound not to exceed the upper, so a top below the bottom is
    // raised to it. The double validator's range applies in integer mode too, where 41.5 is shown
    // as 42.
    const double clamped =
        std::clamp(value, m_doubleValidator->bottom(),
                   std::max(m_doubleValidator->bottom(), m_doubleValidator->top()));
    return m_integerMode ? numberLocale().toString(qlonglong(std::lround(clamped)))
                         : numberLocale().toString(clamped, 'f', m_decimals);
}

void NumericLineEdit::showValue(double value) {
    const QString shown = formatted(value);
    // setText() moves the cursor and clears the undo history, so equal text is left alone.
    if (shown != text())
        setText(shown);
}

void NumericLineEdit::fitWidthToRange(int minimum) {
    m_fitMinimum = minimum;
    refit();
}

void NumericLineEdit::refit() {
    // A negative minimum means the width is not fitted.
    if (m_fitMinimum < 0)
        return;
    // As QLineEdit measures its own hint: the text, its margins and the
    // frame the style draws around it, for the longer end of the range.
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const double end : {m_doubleValidator->bottom(), m_doubleValidator->top()})
        widest = std::max(widest, metrics.horizontalAdvance(formatted(end)));
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    constexpr int horizontalMargin = 2; // QLineEdit's own, each side
    constexpr int cursorRoom = 2;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QSize inner(widest + 2 * horizontalMargin + cursorRoom + text.left() + text.right() +
                          contents.left() + contents.right(),
                      metrics.height());
    const int needed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, inner, this).width();
    setFixedWidth(std::max(m_fitMinimum, needed));
}

void NumericLineEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refit();
}

// The reference is read back from the text, so it carries the rounding: with two decimals 1.234 is
// kept as 1.23. Otherwise the next commit() would see a change nobody made. No valueChanged is
// emitted here.
void NumericLineEdit::setValue(double value) {
    showValue(value);
    m_reference = this->value();
}

void NumericLineEdit::range(double& bottom, double& top) const {
    bottom = m_doubleValidator->bottom();
    top = m_doubleValidator->top();
}

void NumericLineEdit::setRange(double bottom, double top) {
    m_doubleValidator->setRange(bottom, top, m_decimals);
    // Casting drops the fraction: 0.5 to 99.9 becomes 0 to 99 for integers.
    m_intValidator->setRange(int(bottom), int(top));
    refit();
}

void NumericLineEdit::setDecimals(int decimals) {
    m_decimals = decimals;
    m_doubleValidator->setRange(m_doubleValidator->bottom(), m_doubleValidator->top(), decimals);
    refit();
}

void NumericLineEdit::useDecimalValidator() {
    setValidator(m_doubleValidator);
    m_integerMode = false;
    refit();
}

void NumericLineEdit::useIntegerValidator() {
    setValidator(m_intValidator);
    m_integerMode = true;
    refit();
}

void NumericLineEdit::cancelEdit() {
    if (!hasFocus())
        return;
    m_scrubbing = false;
    m_pressed = false;
    m_editing = false;
    // The old value must be back before clearFocus(), whose focus-out runs commit(); that then
    // finds no difference and stays silent.
    showValue(m_reference);
    clearFocus();
}

void NumericLineEdit::enterEvent(QEnterEvent* event) {
    setCursor(Qt::SizeHorCursor);
    QLineEdit::enterEvent(event);
}

void NumericLineEdit::leaveEvent(QEvent* event) {
    setCursor(Qt::ArrowCursor);
    QLineEdit::leaveEvent(event);
}

void NumericLineEdit::mousePressEvent(QMouseEvent* event) {
    m_reference = value();
    m_lastX = int(event->position().x());
    m_pressPoint = event->globalPosition().toPoint();
    m_pressed = true;
    QLineEdit::mousePressEvent(event);
    // A press before editing selects the whole number, so typing replaces it; later presses just
    // place the cursor.
    if (!m_editing)
        selectAll();
}

void NumericLineEdit::mouseMoveEvent(QMouseEvent* event) {
    if (m_editing) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    // A scrub starts once the left button alone is held and x has changed. After that, every move
    // goes on to scrubStep().
    if (!m_scrubbing &&
        (event->buttons() != Qt::LeftButton || int(event->position().x()) == m_lastX)) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    scrubStep(event);
}

void NumericLineEdit::scrubStep(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    // Two pixels make one step. Dragging from x 100 to 110 gives -5, and subtracting it raises the
    // value by five drag steps.
    const int steps = (m_pressPoint.x() - global.x()) / 2;
    double next = value() - steps * m_dragStep;
    setCursor(Qt::BlankCursor);
    // An angle going past a full turn comes round: 365 becomes 5, and -365 becomes -5.
    if (wrapAngle) {
        if (next < -360.0)
            next += 360.0;
        if (next > 360.0)
            next -= 360.0;
    }
    showValue(next);
    m_lastX = int(event->position().x());
    m_scrubbing = true;
    emit valueChanged(value(), true);
    if (canWarpPointer()) {
        const QSignalBlocker blocker(this);
        QCursor::setPos(m_pressPoint);
    } else {
        // Only the pixels used up are taken off: after a move from 100 to 105 the point is 104, so
        // the odd pixel counts toward the next step.
        m_pressPoint.rx() -= steps * 2;
    }
}

void NumericLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    // A click without a drag turns to typing.
    if (!m_scrubbing)
        m_editing = true;
    if (event->buttons() != Qt::NoButton || !m_scrubbing) {
        QLineEdit::mouseReleaseEvent(event);
    } else {
        m_scrubbing = false;
        dropFocus();
    }
    setCursor(Qt::ArrowCursor);
    m_pressed = false;
}

void NumericLineEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (tabNavigation && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        m_editing = false;
        setCursor(Qt::ArrowCursor);
        // Moving the focus on triggers commit() through focusOutEvent().
        focusNextPrevChild(key == Qt::Key_Tab);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        dropFocus();
        // In a dialog Return goes on to its default button, as from any line
        // edit; elsewhere the commit is all it means.
        event->setAccepted(!qobject_cast<QDialog*>(window()));
        return;
    }
    m_editing = true;
    setCursor(Qt::ArrowCursor);
    QLineEdit::keyPressEvent(event);
}

void NumericLineEdit::focusInEvent(QFocusEvent* event) {
    m_reference = value();
    QLineEdit::focusInEvent(event);
}

// Clearing the focus already commits through focusOutEvent(); the direct call serves a field that
// has none, and the value is committed once either way.
void NumericLineEdit::dropFocus() {
    if (hasFocus())
        clearFocus();
    else
        commit();
}

void NumericLineEdit::focusOutEvent(QFocusEvent* event) {
    commit();
    QLineEdit::focusOutEvent(event);
}

void NumericLineEdit::commit() {
    m_editing = false;
    if (value() == m_reference)
        return;
    constexpr double tolerance = 0.001;
    const double bottom = m_doubleValidator->bottom();
    const double top = m_doubleValidator->top();
    if (value() < bottom - tolerance || value() > top + tolerance) {
        // Typed text outside the range is replaced by the nearest end, so 150 with a top of 100
        // becomes 100 before the reference is taken and the value announced.
        showValue(value());
        emit editingFinished();
    }
    m_reference = value();
    emit valueChanged(m_reference, false);
}
