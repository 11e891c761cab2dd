#pragma once

#include <QProxyStyle>

// Draws disabled icons as the normal icon at 40 % opacity: the default
// greying barely changes light-on-dark icons. The icons Qt asks for while the
// window is built (tool bar extension buttons, clear buttons, panel title
// buttons) are read when first drawn: reading the first loads the image
// plugins, and most of these buttons never show.
class DimmedIconStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    static constexpr double disabledOpacity = 0.4;

    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
