#pragma once

#include "panels/ShortcutStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Whole shortcut maps carried between installations or into a spreadsheet
// and back: JSON or CSV files, and the import rules with their counts.
namespace ShortcutStore {

struct ShortcutImportResult {
    int applied = 0;
    int unknown = 0;
    int reserved = 0;
    QStringList unknownIds;
};

// CSV when the suffix is "csv" in any case, JSON otherwise. False when the
// file could not be written.
bool exportShortcutMap(const QString& path, const ShortcutMap& shortcuts);
// An error message, empty on success; the map holds what was read.
QString readShortcutMapFile(const QString& path, ShortcutMap& shortcuts);
QString parseJsonShortcutMap(const QByteArray& bytes, ShortcutMap& shortcuts);
QString parseCsvShortcutMap(const QByteArray& bytes, ShortcutMap& shortcuts);
// Applies the map in id order: each key is first cleared from the command
// that holds it; protected ids and Escape are counted, never applied.
ShortcutImportResult importShortcuts(const ShortcutMap& shortcuts);
// A field quoted when it holds a comma, a quote or a line end.
QString csvField(const QString& text);

} // namespace ShortcutStore
