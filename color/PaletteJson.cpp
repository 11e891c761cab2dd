#include "color/PaletteJson.h"

#include "model/ColorPalette.h"

#include <QJsonArray>

namespace {

QJsonObject paintJson(const GradientData& paint) {
    QJsonArray stops;
    for (const GradientStop& stop : paint.stops)
        stops.append(QJsonObject{{QStringLiteral("position"), stop.position},
                                 {QStringLiteral("color"), stop.color.name(QColor::HexArgb)}});
    return {{QStringLiteral("type"), paint.type},
            {QStringLiteral("angle"), paint.angle},
            {QStringLiteral("stops"), stops}};
}

GradientData paintFromJson(const QJsonObject& object) {
    GradientData paint;
    paint.type = object.value(QStringLiteral("type")).toInt(0);
    paint.angle = object.value(QStringLiteral("angle")).toDouble(90.0);
    std::vector<GradientStop> stops;
    for (const QJsonValue& value : object.value(QStringLiteral("stops")).toArray()) {
        const QJsonObject stop = value.toObject();
        stops.push_back({stop.value(QStringLiteral("position")).toDouble(),
                         QColor(stop.value(QStringLiteral("color")).toString())});
    }
    paint.setStops(std::move(stops));
    return paint;
}

} // namespace

QJsonObject writePaletteJson(const ColorPalette& palette) {
    QJsonArray swatches;
    for (const ColorSwatch& swatch : palette.swatches)
        swatches.append(QJsonObject{{QStringLiteral("id"), swatch.id},
                                    {QStringLiteral("name"), swatch.name},
                                    {QStringLiteral("kind"), swatch.kind},
                                    {QStringLiteral("paint"), paintJson(swatch.paint)}});
    return {{QStringLiteral("id"), palette.id},
            {QStringLiteral("name"), palette.name},
            {QStringLiteral("builtIn"), palette.builtIn},
            {QStringLiteral("swatches"), swatches}};
}

ColorPalette readPaletteJson(const QJsonObject& object) {
    ColorPalette palette;
    palette.id = object.value(QStringLiteral("id")).toString();
    palette.name = object.value(QStringLiteral("name")).toString();
    palette.builtIn = object.value(QStringLiteral("builtIn")).toBool(false);
    for (const QJsonValue& value : object.value(QStringLiteral("swatches")).toArray()) {
        const QJsonObject swatch = value.toObject();
        palette.swatches.append({swatch.value(QStringLiteral("id")).toString(),
                                 swatch.value(QStringLiteral("name")).toString(),
                                 paintFromJson(swatch.value(QStringLiteral("paint")).toObject()),
                                 swatch.value(QStringLiteral("kind")).toInt(ColorSwatch::Preset)});
    }
    return palette;
}
