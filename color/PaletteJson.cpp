/*
 * Converts palettes, swatches and paints to JSON objects and back, each level calling the one
 * below it. Readers report no errors: missing or wrongly typed fields turn into defaults, so
 * callers check the id or name to tell whether a palette was really there. Writers produce the
 * keys the readers look for, with colours as eight hex digits.
 */
#include "color/PaletteJson.h"

#include <QJsonArray>
#include <QJsonDocument>

QColor parseColorText(const QString& text) {
    const QString trimmed = text.trimmed();
    const QString digits = trimmed.startsWith(QLatin1Char('#')) ? trimmed.mid(1) : trimmed;
    bool ok = false;
    // Six or eight characters that are not hex fall through to the name parser: "yellow" has six
    // letters, fails toUInt and is then found by name. "80ff0000" gives red with alpha 128.
    if (digits.size() == 8) {
        const uint value = digits.toUInt(&ok, 16);
        if (ok)
            return QColor::fromRgba(value);
    } else if (digits.size() == 6) {
        const uint value = digits.toUInt(&ok, 16);
        if (ok)
            return QColor::fromRgb(value);
    }
    const QColor named = QColor::fromString(trimmed);
    return named.isValid() ? named : QColor();
}

GradientData readPaintJson(const QJsonObject& object, const GradientData& fallback) {
    const QJsonValue stopsValue = object.value(QLatin1String("stops"));
    if (stopsValue.isUndefined())
        return fallback;
    // A "stops" value that is not an array reads as an empty list and gives the fallback too.
    std::vector<GradientStop> stops;
    for (const QJsonValue& value : stopsValue.toArray()) {
        const QJsonObject stop = value.toObject();
        stops.push_back({stop.value(QLatin1String("position")).toDouble(0.0),
                         parseColorText(stop.value(QLatin1String("color")).toString())});
    }
    if (stops.empty())
        return fallback;
    GradientData paint;
    paint.setType(object.value(QLatin1String("type")).toInt(0));
    // A present "angle" that is no number, null included, counts as 90. With both keys missing,
    // the paint's own derived direction is used.
    const QJsonValue angle = object.value(QLatin1String("angle"));
    if (angle.isUndefined())
        paint.setDirection(
            object.value(QLatin1String("direction")).toInt(paint.derivedDirection()));
    else
        paint.setAngle(angle.toDouble(90.0));
    paint.stops = std::move(stops);
    paint.normalize();
    return paint;
}

QJsonObject writePaintJson(const GradientData& paint) {
    // HexArgb keeps the alpha, which the default name format would drop; opaque red is written as
    // "#ffff0000".
    QJsonArray stops;
    for (const GradientStop& stop : paint.stops)
        stops.append(QJsonObject{{QStringLiteral("position"), stop.position},
                                 {QStringLiteral("color"), stop.color.name(QColor::HexArgb)}});
    // The direction goes out beside the angle, though readPaintJson uses it only when there is no
    // angle.
    return {{QStringLiteral("type"), paint.type},
            {QStringLiteral("angle"), paint.angle},
            {QStringLiteral("direction"), paint.derivedDirection()},
            {QStringLiteral("stops"), stops}};
}

ColorSwatch readSwatchJson(const QJsonObject& object) {
    const QString kind = object.value(QLatin1String("kind")).toString();
    // "tag" reads as linked too, but is written back as "linked". Other or missing kinds become
    // presets.
    const bool linked = kind == QLatin1String("linked") || kind == QLatin1String("tag");
    return {object.value(QLatin1String("id")).toString(),
            object.value(QLatin1String("name")).toString(),
            readPaintJson(object.value(QLatin1String("paint")).toObject(),
                          GradientData::fromColor(QColor(0, 0, 0))),
            linked ? ColorSwatch::Linked : ColorSwatch::Preset};
}

QJsonObject writeSwatchJson(const ColorSwatch& swatch) {
    return {{QStringLiteral("id"), swatch.id},
            {QStringLiteral("name"), swatch.name},
            {QStringLiteral("kind"), swatch.kind == ColorSwatch::Linked ? QStringLiteral("linked")
                                                                        : QStringLiteral("preset")},
            {QStringLiteral("paint"), writePaintJson(swatch.paint)}};
}

QJsonObject writePaletteJson(const ColorPalette& palette) {
    QJsonArray swatches;
    for (const ColorSwatch& swatch : palette.swatches)
        swatches.append(writeSwatchJson(swatch));
    return {{QStringLiteral("id"), palette.id},
            {QStringLiteral("name"), palette.name},
            {QStringLiteral("builtIn"), palette.builtIn},
            {QStringLiteral("swatches"), swatches}};
}

ColorPalette readPaletteJson(const QJsonObject& object) {
    ColorPalette palette;
    palette.id = object.value(QLatin1String("id")).toString();
    palette.name = object.value(QLatin1String("name")).toString();
    palette.builtIn = object.value(QLatin1String("builtIn")).toBool(false);
    for (const QJsonValue& value : object.value(QLatin1String("swatches")).toArray())
        palette.swatches.append(readSwatchJson(value.toObject()));
    return palette;
}

QByteArray writePaletteFileJson(const QList<ColorPalette>& palettes) {
    QJsonArray list;
    for (const ColorPalette& palette : palettes)
        list.append(writePaletteJson(palette));
    // readPaletteFile looks for the "palettes" list directly under the root, so it must stay at
    // that level.
    const QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("palettes"), list}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
