#pragma once

#include "color/PaletteJson.h"

#include <QColor>
#include <QFile>
#include <QString>

#include <algorithm>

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

// A palette file as a small hand-made one reads, written compact: palettes
// of short-named swatches with short ids, which the store's indented file
// holds at several times their size. Built as text: files of tens of
// megabytes come at once. `blanks` spaces stand before the list's end.
inline bool writeTersePaletteFile(const QString& path, int palettes, int swatchesEach,
                                  qint64 blanks = 0) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray swatches;
    for (int i = 0; i < swatchesEach; ++i)
        swatches += (i ? "," : "") + QByteArray(R"({"id":"s)") + QByteArray::number(i) +
                    R"(","name":"s","paint":{"stops":[{"color":"#ff102030","position":0}]}})";
    file.write(R"({"version":1,"palettes":[)");
    for (int k = 0; k < palettes; ++k)
        file.write((k ? "," : "") + QByteArray(R"({"id":"p)") + QByteArray::number(k) +
                   R"(","name":"T)" + QByteArray::number(k) + R"(","swatches":[)" + swatches +
                   "]}");
    for (qint64 left = blanks; left > 0; left -= 1 << 20)
        file.write(QByteArray(int(std::min<qint64>(left, 1 << 20)), ' '));
    return file.write("]}") == 2;
}
