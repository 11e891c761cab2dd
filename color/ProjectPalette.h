#pragma once

#include <QColor>
#include <QString>

struct ColorPalette;
struct ColorSwatch;
struct SwatchLink;
class GradientData;

// The project's own palette, the target of every linked colour. Never fails.
ColorPalette& projectPalette();

// The first swatch whose id equals `id` exactly, or null; null for an empty id.
const ColorSwatch* findSwatch(const QString& id, const ColorPalette& palette);

// The swatch a link resolves to: the link is in force and the palette (the
// project palette when null) holds its swatch id. Null otherwise.
const ColorSwatch* linkedSwatch(const SwatchLink& link, const ColorPalette* palette = nullptr);

// The first colour of the linked swatch's paint (white for a paint without
// stops) when the link resolves, else the fallback. A null palette means the
// project palette.
QColor resolveLinkedColor(const SwatchLink& link, const QColor& fallback,
                          const ColorPalette* palette = nullptr);

// A normalised copy of the linked swatch's paint when the link resolves, else
// an unchanged copy of the fallback.
GradientData resolveLinkedPaint(const SwatchLink& link, const GradientData& fallback,
                                const ColorPalette* palette = nullptr);
