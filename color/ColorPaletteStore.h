#pragma once

#include "model/ColorPalette.h"

#include <QList>
#include <QString>

// The palettes the colour panels offer: the built-in ones compiled into the
// program, and which of them is active. One per process, GUI thread only.
class ColorPaletteStore {
public:
    static ColorPaletteStore& instance();

    const QList<ColorPalette>& palettes() const { return m_palettes; }
    // Makes the palette of that id active, or the essentials when no palette
    // has it (a stored id of a palette since removed); returns the id in force.
    QString activate(const QString& id);
    QString activePaletteId() const { return m_activeId; }
    // Null when no palette has the id.
    const ColorPalette* findPalette(const QString& id) const;

private:
    ColorPaletteStore();

    QList<ColorPalette> m_palettes;
    QString m_activeId;
};
