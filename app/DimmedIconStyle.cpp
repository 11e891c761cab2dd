/*
 * Overrides two icon hooks of the proxy style: one paints the disabled look of a pixmap, the other
 * wraps a fixed set of standard icons in a deferred lookup. Other modes and icons go straight to
 * the base style.
 */
#include "app/DimmedIconStyle.h"

#include "widgets/DeferredIcon.h"

#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <optional>

QPixmap DimmedIconStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                             const QStyleOption* option) const {
    if (mode != QIcon::Disabled || pixmap.isNull())
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    QPixmap dimmed(pixmap.size());
    // size() counts device pixels: a 32 x 32 pixmap at ratio 2 covers 16 x 16 units. Without the
    // same ratio here, the drawing would fill only the upper left quarter.
    dimmed.setDevicePixelRatio(pixmap.devicePixelRatio());
    // A new pixmap has undefined contents, which would show through the translucent drawing.
    dimmed.fill(Qt::transparent);
    QPainter painter(&dimmed);
    painter.setOpacity(disabledOpacity);
    painter.drawPixmap(0, 0, pixmap);
    painter.end();
    return dimmed;
}

QIcon DimmedIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const {
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
    case SP_LineEditClearButton:
    case SP_TitleBarCloseButton:
    case SP_TitleBarNormalButton:
    case SP_TitleBarMaxButton:
    case SP_BrowserReload: {
        // The widget may be gone and the style changed by the time it draws;
        // of the option only its direction matters to these icons.
        std::optional<QStyleOption> copy;
        if (option)
            copy.emplace(*option);
        const QPointer<const QWidget> target(widget);
        const QPointer<const DimmedIconStyle> style(this);
        return deferredIcon([standardIcon, copy, target, style] {
            // The qualified call skips this override, which would only answer with another
            // deferred icon.
            return style ? style->QProxyStyle::standardIcon(standardIcon, copy ? &*copy : nullptr,
                                                            target)
                         : QIcon();
        });
    }
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}
