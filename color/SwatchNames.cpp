/*
 * Names a colour by its hue, saturation and value, and makes names unique within a palette.
 * autoSwatchName joins the two: it takes the word for the paint's first colour, marks a gradient
 * as such, and passes the result to uniqueSwatchName.
 */
#include "color/SwatchNames.h"

#include <QObject>

#include <algorithm>

namespace {

QString hueWord(int hue) {
    // Red spans the wrap of the hue circle: 345 to 359 and 0 to 14. The tests below run upward and
    // each relies on the earlier ones having failed, so their order matters; 330 to 344 is left
    // for pink.
    if (hue < 15 || hue > 344)
        return QObject::tr("red");
    if (hue < 40)
        return QObject::tr("orange");
    if (hue < 64)
        return QObject::tr("yellow");
    if (hue <= 84)
        return QObject::tr("lime");
    if (hue < 150)
        return QObject::tr("green");
    if (hue < 180)
        return QObject::tr("teal");
    if (hue < 210)
        return QObject::tr("cyan");
    if (hue < 250)
        return QObject::tr("blue");
    if (hue < 290)
        return QObject::tr("purple");
    if (hue < 330)
        return QObject::tr("magenta");
    return QObject::tr("pink");
}

QString capitalized(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

bool nameTaken(const QList<ColorSwatch>& swatches, const QString& name) {
    return std::any_of(swatches.begin(), swatches.end(), [&name](const ColorSwatch& swatch) {
        return swatch.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

QString colorDisplayName(const QColor& color) {
    if (!color.isValid())
        return QObject::tr("Color");
    int hue = 0;
    int saturation = 0;
    int value = 0;
    color.getHsv(&hue, &saturation, &value);
    // With so little saturation the hue says nothing useful, so the value alone picks the word.
    if (saturation < 20) {
        if (value >= 245)
            return QObject::tr("White");
        if (value >= 200)
            return QObject::tr("Light gray");
        if (value >= 140)
            return QObject::tr("Gray");
        if (value >= 80)
            return QObject::tr("Dark gray");
        if (value >= 35)
            return QObject::tr("Near black");
        return QObject::tr("Black");
    }
    // A grey has no hue; every other colour has one in 0..359.
    hue = std::max(hue, 0);
    // Must come before hueWord, which would call these orange or yellow. Hue 30, saturation 80,
    // value 150 is "Brown"; with saturation 120 it is "Orange".
    if (hue >= 15 && hue <= 44 && saturation < 90 && value < 185)
        return capitalized(QObject::tr("brown"));
    const QString word = hueWord(hue);
    // Pure red has value 255 and becomes "Light red"; values 56 to 247 give the plain word.
    if (value >= 248)
        return capitalized(QObject::tr("light %1").arg(word));
    if (value > 55)
        return capitalized(word);
    return capitalized(QObject::tr("dark %1").arg(word));
}

QString uniqueSwatchName(const QList<ColorSwatch>& swatches, const QString& name) {
    QString base = name.trimmed();
    if (base.isEmpty())
        base = QObject::tr("Color");
    if (!nameTaken(swatches, base))
        return base;
    // With "Brown" and "brown 2" present, "Brown" becomes "Brown 3".
    for (int i = 2; i <= 999; ++i) {
        const QString candidate = QStringLiteral("%1 %2").arg(base).arg(i);
        if (!nameTaken(swatches, candidate))
            return candidate;
    }
    // Every number is taken: the base name comes back although it is not unique.
    return base;
}

QString autoSwatchName(const GradientData& paint, const QList<ColorSwatch>& swatches) {
    const QString colorName = colorDisplayName(paint.firstColor());
    const QString name = paint.isGradient() ? QObject::tr("%1 gradient").arg(colorName) : colorName;
    return uniqueSwatchName(swatches, name);
}
