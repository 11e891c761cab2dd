#pragma once

#include "app/ProgramLook.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

// The program's own look while it lives; the bare test look again after.
class DarkLook {
public:
    DarkLook()
        : m_palette(QApplication::palette()) {
        applyProgramLook(*qApp);
    }
    ~DarkLook() {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(m_palette);
    }

private:
    QPalette m_palette;
};

// Puts the test process's own style, font and palette back when it ends,
// after a test applied the program's (applyProgramStyleAndLook).
class KeptStyleAndLook {
public:
    KeptStyleAndLook() = default;
    ~KeptStyleAndLook() {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(m_styleName));
        QApplication::setFont(m_font);
        QApplication::setPalette(m_palette);
        QFont::removeSubstitutions(QStringLiteral("Segoe UI"));
    }
    KeptStyleAndLook(const KeptStyleAndLook&) = delete;
    KeptStyleAndLook& operator=(const KeptStyleAndLook&) = delete;

private:
    const QString m_styleName = QApplication::style()->name();
    const QFont m_font = QApplication::font();
    const QPalette m_palette = QApplication::palette();
};

// The lightness (0 to 255) of the darkest and of the lightest pixel of the
// area: text reads on its ground when they lie far apart.
inline std::pair<int, int> lightnessRange(const QImage& image, QRect area) {
    int darkest = 255;
    int lightest = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int lightness = QColor(image.pixel(x, y)).lightness();
            darkest = std::min(darkest, lightness);
            lightest = std::max(lightest, lightness);
        }
    return {darkest, lightest};
}

// The contrast ratio of two colours as the web's accessibility guidelines
// define it: 1 for equal colours, 21 for black on white; text wants 4.5.
inline double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double first = luminance(a) + 0.05;
    const double second = luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}
