#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The shape keys of a shape set: "closed", "open" for the open/closed set,
// else the ten classic keys.
QStringList shapeKeys(int shapeSet);
// Every key with the names a drawing of that shape may carry.
const QHash<QString, QStringList>& shapeAliasTable();
// A key's aliases with the key itself, longer ones first, then by code units.
QStringList shapeAliases(const QString& key);
// A drawing's file name as the matcher reads it: its complete base name in
// lower case, letters and digits only ("Mouth_AI.png" gives "mouthai").
QString normalizedDrawingName(const QString& fileName);
// The candidate key a normalised drawing name stands for; empty when none.
QString matchShapeKey(const QString& name, const QStringList& candidates);
