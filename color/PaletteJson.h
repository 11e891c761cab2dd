#pragma once

#include "model/ColorPalette.h"

#include <QColor>
#include <QJsonObject>
#include <QList>

// Colour text as the palette files store it, #aarrggbb. Eight hex digits are
// always alpha first: the files never held any other order, and reading
// "#00ff00ff" as anything but transparent magenta would change a colour on
// every save. Six digits are opaque; anything else goes to QColor's name
// parser. Invalid when nothing fits.
QColor parseColorText(const QString& text);

// A paint object; one without stops (or without a "stops" key) gives the
// fallback. A stored angle wins over the direction code, which only stands in
// for an angle that is missing.
GradientData readPaintJson(const QJsonObject& object, const GradientData& fallback);
QJsonObject writePaintJson(const GradientData& paint);

ColorSwatch readSwatchJson(const QJsonObject& object);
QJsonObject writeSwatchJson(const ColorSwatch& swatch);

// A palette as JSON: id, name, builtIn and the swatches with their paints.
QJsonObject writePaletteJson(const ColorPalette& palette);
// The palette a JSON object describes; missing fields keep their defaults.
ColorPalette readPaletteJson(const QJsonObject& object);

// A palette file's text: {"version": 1, "palettes": [...]}, indented.
QByteArray writePaletteFileJson(const QList<ColorPalette>& palettes);
