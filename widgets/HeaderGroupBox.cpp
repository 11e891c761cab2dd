/*
 * Places one child widget beside the group title by hand, outside any layout, so the position is
 * worked out again when the widget is set and when the box is resized or shown.
 */
#include "widgets/HeaderGroupBox.h"

#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

HeaderGroupBox::HeaderGroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent) {}

void HeaderGroupBox::setHeaderWidget(QWidget* widget) {
    if (widget == m_header)
        return;
    m_header = widget;
    if (widget) {
        // Changing the parent hides a widget, hence the show() after it.
        widget->setParent(this);
        widget->show();
    }
    placeHeader();
}

void HeaderGroupBox::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    placeHeader();
}

void HeaderGroupBox::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    placeHeader();
}

void HeaderGroupBox::placeHeader() {
    if (!m_header)
        return;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect title =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    const QSize size = m_header->sizeHint().expandedTo(m_header->minimumSize());
    // Centred on the title, but never above the box's top edge.
    const int top = std::max(0, title.center().y() - size.height() / 2);
    m_header->setGeometry(title.right() + 1 + 4, top, size.width(), size.height());
    m_header->raise();
}
