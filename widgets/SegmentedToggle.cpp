/*
 * Draws a bar of two to six segments, one of them current, and lets the mouse and keys change
 * which. Setters store texts, icons, metrics and colours and then ask for a repaint, with a new
 * layout where the size may change. Painting and hit testing take their geometry from the same
 * frame and segmentWidths, so they agree. With two segments, m_current and the button's checked
 * state mirror each other through setCurrentIndex and checkStateSet; with more, only m_current
 * counts.
 */
#include "widgets/SegmentedToggle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr int minSegments = 2;
constexpr int maxSegments = 6;
constexpr int minSegmentWidth = 28;
constexpr int minHeight = 22;
constexpr int iconTextGap = 4;

// An invalid colour stands for "not set", so passing QColor() to a colour setter brings the
// fallback back.
QColor resolved(const QColor& color, const QColor& fallback) {
    return color.isValid() ? color : fallback;
}

QColor halfAlpha(QColor color) {
    color.setAlpha(color.alpha() / 2);
    return color;
}
} // namespace

SegmentedToggle::SegmentedToggle(QWidget* parent)
    : QAbstractButton(parent)
    , m_segments(minSegments) {
    setCheckable(true);
    setChecked(false);
    setFocusPolicy(Qt::StrongFocus);
    // Layouts may widen the control but not squeeze it below sizeHint, and its height is fixed to
    // the hint.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(tr("Mutually exclusive segmented control."));
}

void SegmentedToggle::relayout() {
    updateGeometry();
    update();
}

// Counts outside 2 to 6 are clamped. Shrinking can move the selection without currentIndexChanged:
// with five segments and index 4, a count of 3 leaves index 2.
void SegmentedToggle::setSegmentCount(int count) {
    count = std::clamp(count, minSegments, maxSegments);
    if (count != segmentCount())
        m_segments.resize(count);
    m_current = std::clamp(m_current, 0, count - 1);
    // The checked state is not kept up while there are more than two segments, so it is matched
    // here. m_current is already clamped, so checkStateSet finds nothing to change and emits
    // nothing.
    if (count == 2)
        setChecked(m_current == 1);
    relayout();
}

void SegmentedToggle::setSegmentText(int index, const QString& text) {
    if (index < 0 || index >= segmentCount() || m_segments[index].text == text)
        return;
    m_segments[index].text = text;
    relayout();
}

QString SegmentedToggle::segmentText(int index) const {
    return index >= 0 && index < segmentCount() ? m_segments[index].text : QString();
}

// QIcon has no comparison, so unlike the text each valid call lays out again.
void SegmentedToggle::setSegmentIcon(int index, const QIcon& icon) {
    if (index < 0 || index >= segmentCount())
        return;
    m_segments[index].icon = icon;
    relayout();
}

void SegmentedToggle::setCurrentIndex(int index) {
    if (m_segments.isEmpty())
        return;
    index = std::clamp(index, 0, segmentCount() - 1);
    if (index == m_current)
        return;
    // Set before setChecked, which calls checkStateSet: that finds the index already in place and
    // returns, so currentIndexChanged is sent once.
    m_current = index;
    if (segmentCount() == 2 && isChecked() != (index == 1))
        setChecked(index == 1);
    update();
    emit currentIndexChanged(index);
}

// QAbstractButton calls this from setChecked, which is how toggle() and a caller's own setChecked
// reach m_current. Going from unchecked to checked selects index 1 and reports it.
void SegmentedToggle::checkStateSet() {
    if (segmentCount() != 2)
        return;
    const int index = isChecked() ? 1 : 0;
    if (index == m_current)
        return;
    m_current = index;
    update();
    emit currentIndexChanged(index);
}

void SegmentedToggle::setIconSize(const QSize& size) {
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    relayout();
}

void SegmentedToggle::setEqualSegmentWidths(bool equal) {
    if (equal == m_equalWidths)
        return;
    m_equalWidths = equal;
    relayout();
}

void SegmentedToggle::setHorizontalPadding(int padding) {
    padding = std::max(padding, 0);
    if (padding == m_horizontalPadding)
        return;
    m_horizontalPadding = padding;
    relayout();
}

void SegmentedToggle::setVerticalPadding(int padding) {
    // Every negative value is stored as -1, which lets sizeHint choose the padding.
    padding = padding < 0 ? -1 : padding;
    if (padding == m_verticalPadding)
        return;
    m_verticalPadding = padding;
    relayout();
}

// The width a segment asks for, at least 28: padding 8, a 16-pixel icon and 30 pixels of text give
// 16 + 16 + 4 + 30 = 66. The index must be valid.
int SegmentedToggle::naturalWidth(int index) const {
    const Segment& segment = m_segments[index];
    int width = 2 * m_horizontalPadding;
    if (!segment.icon.isNull())
        width += m_iconSize.width() + (segment.text.isEmpty() ? 0 : iconTextGap);
    if (!segment.text.isEmpty())
        width += fontMetrics().horizontalAdvance(segment.text);
    return std::max(width, minSegmentWidth);
}

// Splits the width equally or in proportion to the natural widths: 120 pixels for 28 and 56 become
// 40 and 80. Division rounds down, so the sum can fall short: 100 over three equal segments gives
// 33 each.
QList<int> SegmentedToggle::segmentWidths(int totalWidth) const {
    const int count = segmentCount();
    QList<int> widths(count, count > 0 ? totalWidth / count : 0);
    if (m_equalWidths || count == 0)
        return widths;
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += naturalWidth(i);
    if (sum <= 0)
        return widths;
    for (int i = 0; i < count; ++i)
        widths[i] = totalWidth * naturalWidth(i) / sum;
    return widths;
}

// The half-pixel inset puts the one-pixel border on pixel centres, which keeps it sharp. Margins
// that leave no width are ignored.
QRectF SegmentedToggle::frame() const {
    const QRect contents = contentsRect().width() > 0 ? contentsRect() : rect();
    return QRectF(contents).adjusted(0.5, 0.5, -0.5, -0.5);
}

// Takes the same whole-number width as the dividers and the hit test, so the edges match. An index
// past the end gives a width of 0.
QRectF SegmentedToggle::segmentRect(int index) const {
    const QRectF f = frame();
    const QList<int> widths = segmentWidths(int(f.width()));
    double left = f.left();
    for (int i = 0; i < index && i < widths.size(); ++i)
        left += widths[i];
    return {left, f.top(), double(widths.value(index)), f.height()};
}

QSize SegmentedToggle::sizeHint() const {
    int width = 0;
    int widest = 0;
    bool anyIcon = false;
    bool allIconOnly = true;
    for (int i = 0; i < segmentCount(); ++i) {
        width += naturalWidth(i);
        widest = std::max(widest, naturalWidth(i));
        const bool hasIcon = !m_segments[i].icon.isNull();
        anyIcon = anyIcon || hasIcon;
        allIconOnly = allIconOnly && hasIcon && m_segments[i].text.isEmpty();
    }
    // Equal segments must each fit the widest one: 40 and 60 need 120, not 100.
    if (m_equalWidths)
        width = segmentCount() * widest;
    int height = std::max(minHeight, fontMetrics().height());
    if (anyIcon)
        height = std::max(height, m_iconSize.height());
    // A padding left at -1 becomes 2 when every segment has an icon and no text, else 4.
    const int padding = m_verticalPadding >= 0 ? m_verticalPadding : (allIconOnly ? 2 : 4);
    return {width, height + 2 * padding};
}

QSize SegmentedToggle::minimumSizeHint() const {
    return {segmentCount() * minSegmentWidth, minHeight};
}

void SegmentedToggle::paintEvent(QPaintEvent*) {
    const QRectF f = frame();
    if (f.width() <= 1.0 || f.height() <= 1.0 || m_segments.isEmpty())
        return;
    const QPalette& pal = palette();
    const bool disabled = !isEnabled();
    const auto colour = [disabled](const QColor& color, const QColor& fallback) {
        const QColor c = resolved(color, fallback);
        return disabled ? halfAlpha(c) : c;
    };
    const QColor inactiveBackground = colour(m_inactiveBackground, pal.color(QPalette::Button));
    const QColor activeBackground = colour(m_activeBackground, pal.color(QPalette::Highlight));
    const QColor border = colour(m_border, pal.color(QPalette::Mid));
    const QColor divider = colour(m_divider, QColor(89, 89, 89));
    const QColor inactiveText = colour(m_inactiveText, pal.color(QPalette::ButtonText));
    const QColor activeText = colour(m_activeText, pal.color(QPalette::HighlightedText));
    const QColor focusBorder = resolved(m_focusBorder, pal.color(QPalette::Highlight));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(f, m_cornerRadius, m_cornerRadius);
    painter.fillPath(bar, inactiveBackground);

    const int current = std::clamp(m_current, 0, segmentCount() - 1);
    const QRectF currentRect = segmentRect(current);
    if (current != 0 && current != segmentCount() - 1) {
        painter.fillRect(currentRect, activeBackground);
    } else {
        // The end segments keep the bar's outer corners.
        painter.save();
        // The restore() below must lift this clip, or the border, dividers and labels would be cut
        // to the current segment.
        painter.setClipRect(currentRect);
        painter.fillPath(bar, activeBackground);
        painter.restore();
    }

    painter.setPen(QPen(border, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(bar);

    painter.setPen(QPen(divider, 1.0));
    const QList<int> widths = segmentWidths(int(f.width()));
    double x = f.left();
    // One divider fewer than segments: each stands on the right edge of segment i, and the bar's
    // own border closes the last.
    for (int i = 0; i + 1 < widths.size(); ++i) {
        x += widths[i];
        painter.drawLine(QPointF(x, f.top() + 2), QPointF(x, f.bottom() - 2));
    }

    if (hasFocus()) {
        painter.setPen(QPen(focusBorder, 1.0));
        painter.drawRoundedRect(f.adjusted(1, 1, -1, -1), m_cornerRadius - 1, m_cornerRadius - 1);
    }

    for (int i = 0; i < segmentCount(); ++i)
        paintSegment(painter, i, i == current ? activeText : inactiveText);
}

void SegmentedToggle::paintSegment(QPainter& painter, int index, const QColor& textColor) {
    const Segment& segment = m_segments[index];
    const QRectF r = segmentRect(index);
    const bool hasIcon = !segment.icon.isNull();
    const bool hasText = !segment.text.isEmpty();
    double contentWidth = 0;
    if (hasIcon)
        contentWidth += m_iconSize.width() + (hasText ? iconTextGap : 0);
    if (hasText)
        contentWidth += fontMetrics().horizontalAdvance(segment.text);
    // Centres icon and text as one block: a 16-pixel icon, the gap of 4 and 30 pixels of text
    // around x 60 start at 35, with the text at 55.
    double x = r.center().x() - contentWidth / 2.0;
    if (hasIcon) {
        const QRect iconRect(int(std::lround(x)),
                             int(std::lround(r.center().y() - m_iconSize.height() / 2.0)),
                             m_iconSize.width(), m_iconSize.height());
        segment.icon.paint(&painter, iconRect, Qt::AlignCenter, QIcon::Normal,
                           index == m_current ? QIcon::On : QIcon::Off);
        x += m_iconSize.width() + iconTextGap;
    }
    if (hasText) {
        painter.setPen(textColor);
        painter.drawText(QRectF(x, r.top(), r.right() + 1 - x, r.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, segment.text);
    }
}

// A left press only shows the pressed state; the choice waits for the release, so letting go
// outside the control changes nothing.
void SegmentedToggle::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    setDown(true);
    event->accept();
}

// The base class is bypassed for the left button, because it would flip the checked state wherever
// the click fell. A release inside the widget but outside the frame keeps the current index.
void SegmentedToggle::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (rect().contains(point)) {
        int index = m_current;
        const QRectF f = frame();
        if (f.contains(point)) {
            const QList<int> widths = segmentWidths(int(f.width()));
            double right = f.left();
            // The last segment also takes the pixels that rounding down left over at the right
            // end. With widths of 40 starting at 0.5, x 40 is segment 0 and x 41 segment 1.
            index = segmentCount() - 1;
            for (int i = 0; i < widths.size(); ++i) {
                right += widths[i];
                if (right > point.x()) {
                    index = i;
                    break;
                }
            }
        }
        setCurrentIndex(index);
        // Sent even when the current segment is clicked again, and after currentIndexChanged when
        // the index moved.
        emit clicked(false);
    }
    setDown(false);
    event->accept();
}

void SegmentedToggle::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // toggle() reaches m_current through checkStateSet. With more segments the step wraps from
        // the last to the first, while the arrow keys stop at the ends, since setCurrentIndex
        // clamps -1 to 0 and sees no change.
        if (segmentCount() == 2)
            toggle();
        else
            setCurrentIndex((m_current + 1) % segmentCount());
        break;
    case Qt::Key_Home:
        setCurrentIndex(0);
        break;
    case Qt::Key_End:
        setCurrentIndex(segmentCount() - 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        setCurrentIndex(m_current - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        setCurrentIndex(m_current + 1);
        break;
    default:
        QAbstractButton::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SegmentedToggle::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
        update();
        break;
    default:
        break;
    }
    QAbstractButton::changeEvent(event);
}

// Colours do not affect the size, so a repaint is enough and no layout is asked for.
void SegmentedToggle::setColor(QColor& stored, const QColor& color) {
    if (stored == color)
        return;
    stored = color;
    update();
}

void SegmentedToggle::setInactiveBackgroundColor(const QColor& color) {
    setColor(m_inactiveBackground, color);
}
void SegmentedToggle::setActiveBackgroundColor(const QColor& color) {
    setColor(m_activeBackground, color);
}
void SegmentedToggle::setBorderColor(const QColor& color) {
    setColor(m_border, color);
}
void SegmentedToggle::setDividerColor(const QColor& color) {
    setColor(m_divider, color);
}
void SegmentedToggle::setInactiveTextColor(const QColor& color) {
    setColor(m_inactiveText, color);
}
void SegmentedToggle::setActiveTextColor(const QColor& color) {
    setColor(m_activeText, color);
}
void SegmentedToggle::setFocusBorderColor(const QColor& color) {
    setColor(m_focusBorder, color);
}
