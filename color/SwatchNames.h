#pragma once

#include "model/ColorPalette.h"

#include <QColor>
#include <QString>

// A word for the colour a user would say: "Light red", "Brown", "Dark gray";
// "Color" for an invalid colour.
QString colorDisplayName(const QColor& color);
// A name unique among the swatches (ignoring case): the name itself, else
// "name 2", "name 3"… up to 999; a blank name is "Color".
QString uniqueSwatchName(const QList<ColorSwatch>& swatches, const QString& name);
// The colour's name, "… gradient" for a paint of several stops, made unique.
QString autoSwatchName(const GradientData& paint, const QList<ColorSwatch>& swatches);
