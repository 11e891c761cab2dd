#pragma once

#include "model/ColorPalette.h"
#include "widgets/WorkerProgress.h"

#include <QIODevice>
#include <QList>
#include <QString>

// What a palette import may still add to the user's palettes.
struct PaletteRoom {
    qint64 bytes = 0; // of the store's file as it is written
    int palettes = 0;
};

struct PaletteFileRead {
    QList<ColorPalette> palettes; // those the room holds, in the file's order
    bool full = false;            // the room ran out while the file had more
    bool cancelled = false;
    int skipped = 0; // entries of the list that are no palette, passed over
    QString error;   // empty on success
};

// Reads a palette file ({"palettes": [...]} or one bare palette with
// "swatches") a piece at a time, holding one palette's text at once beside
// those taken, and stops where the room ends: a file of any size costs the
// room, not itself. Any thread; report gets kibibytes read of the file's and
// stops the reading when it returns false. The ids of the palettes taken are
// as the file gives them. An entry of the list that is not a palette object
// with an id is passed over and counted.
PaletteFileRead readPaletteFile(const QString& path, const PaletteRoom& room,
                                const WorkerReport& report = {});
// The same from an open device, read from where it stands.
PaletteFileRead readPaletteFile(QIODevice& device, const PaletteRoom& room,
                                const WorkerReport& report = {});
