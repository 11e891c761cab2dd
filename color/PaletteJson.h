#pragma once

#include <QJsonObject>

struct ColorPalette;

// A palette as JSON: id, name, builtIn and the swatches with their paints.
QJsonObject writePaletteJson(const ColorPalette& palette);
// The palette a JSON object describes; missing fields keep their defaults.
ColorPalette readPaletteJson(const QJsonObject& object);
