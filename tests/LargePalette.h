#pragma once

#include "color/PaletteJson.h"

#include <QColor>
#include <QFile>
#include <QString>

// A palette of `count` distinct solid swatches, as a user would bring one in.
inline ColorPalette largePalette(const QString& name, int count) {
    ColorPalette palette;
    palette.id = name;
    palette.name = name;
    for (int i = 0; i < count; ++i)
        palette.swatches.append(
            {QString(), QStringLiteral("s%1").arg(i),
             GradientData::fromColor(QColor::fromRgb(QRgb(0xff000000u | uint(i))))});
    return palette;
}

inline bool writePaletteFile(const QString& path, const QList<ColorPalette>& palettes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(writePaletteFileJson(palettes)) > 0;
}
