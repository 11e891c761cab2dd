#pragma once

#include "model/GradientData.h"

#include <QList>
#include <QString>

// One entry of a palette; links name it by id.
struct ColorSwatch {
    enum Kind {
        Preset = 0,
        Linked = 1, // a project colour that scene objects link to
    };

    QString id;
    QString name;
    GradientData paint;
    int kind = Preset;
};

struct ColorPalette {
    QString id;
    QString name;
    QList<ColorSwatch> swatches; // in display order
    bool builtIn = false;
};

struct SwatchLink;

// The palette a link resolves against when its caller names none. The owner
// of the project palette registers it; until then nothing resolves.
const ColorPalette* defaultLinkPalette();
void setDefaultLinkPalette(const ColorPalette* palette);

// The first swatch whose id equals `id` exactly, or null; null for an empty id.
const ColorSwatch* findSwatch(const QString& id, const ColorPalette& palette);

// The swatch a link resolves to: the link is in force and the palette (the
// default link palette when null) holds its swatch id. Null otherwise.
const ColorSwatch* linkedSwatch(const SwatchLink& link, const ColorPalette* palette = nullptr);

// The first colour of the linked swatch's paint (white for a paint without
// stops) when the link resolves, else the fallback. A null palette means the
// default link palette.
QColor resolveLinkedColor(const SwatchLink& link, const QColor& fallback,
                          const ColorPalette* palette = nullptr);

// A normalised copy of the linked swatch's paint when the link resolves, else
// an unchanged copy of the fallback.
GradientData resolveLinkedPaint(const SwatchLink& link, const GradientData& fallback,
                                const ColorPalette* palette = nullptr);
