#pragma once

#include <QString>
#include <QStringList>

// The brush and fill-texture packs installed beside the program: ".vxbrush"
// files in the category folders of "Brushes", ".vxfill" files in those of
// "Textures". Read once at start-up, after the user's own stamps and tile
// textures took their saved indexes; every failure is passed over silently.
// Only the first call of the process reads them.
void loadShippedBrushPacks();
// The existing folders of that name holding shipped packs: beside the program,
// then in the installed data folders.
QStringList shippedPackFolders(const QString& name);
// Reads the packs of every category folder in folder, in name order (case
// ignored); folders and files whose names begin with "." are skipped.
void scanShippedPackFolder(const QString& folder, const QStringList& patterns, bool isBrush);
void readShippedPack(const QString& path, const QString& category, bool isBrush);
