/*
 * Draws each visible tab in two passes: the style paints the bare shape, then the icon is painted
 * centred over it.
 */
#include "widgets/IconicTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>

IconicTabBar::IconicTabBar(QWidget* parent)
    : QTabBar(parent) {}

IconicTabBar::~IconicTabBar() = default;

QSize IconicTabBar::minimumTabSizeHint(int index) const {
    QSize hint = QTabBar::minimumTabSizeHint(index);
    // With 20 px icons a tab may shrink to 28 px; a smaller hint from the base class is kept.
    hint.setWidth(std::min(hint.width(), iconSize().width() + 8));
    return hint;
}

void IconicTabBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int index = 0; index < count(); ++index) {
        if (!isTabVisible(index))
            continue;
        QStyleOptionTab option;
        initStyleOption(&option, index);
        const QIcon icon = option.icon;
        // Icon and text are emptied in the option, or the style would draw them too.
        option.icon = QIcon();
        option.text.clear();
        painter.drawControl(QStyle::CE_TabBarTab, option);
        if (icon.isNull())
            continue;
        QRect target(QPoint(0, 0), iconSize());
        target.moveCenter(option.rect.center());
        target.translate(0, -1);
        icon.paint(&painter, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled,
                   QIcon::Off);
    }
}
