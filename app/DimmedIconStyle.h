#pragma once

#include <QProxyStyle>

// Draws disabled icons as the normal icon at 40 % opacity: the default
// greying barely changes light-on-dark icons.
class DimmedIconStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    static constexpr double disabledOpacity = 0.4;

    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override;
};
