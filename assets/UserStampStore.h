#pragma once

#include <QList>
#include <QString>

// The folder of the per-user settings file, beside which the per-user JSON
// stores and asset folders live.
QString settingsFolderPath();

// One of the user's own stamp brushes.
struct UserStamp {
    QString id; // stable identity, never empty in the store
    QString name;
    int brushIndex = -1; // index in the brush catalogue once registered
    int cellSize = 64;
    int variantCount = 1;
};

// The user's stamp brushes ("user-stamps.json"), held by the Director.
class UserStampStore {
public:
    // The id of the record with this brush index; empty when there is none.
    QString stampIdForBrushIndex(int brushIndex) const;
    // The brush index of a "user-stamp" reference by id (exact); -1 otherwise.
    int brushIndexForStampRef(const QString& kind, const QString& id) const;

    QList<UserStamp> stamps;
};
