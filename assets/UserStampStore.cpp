#include "assets/UserStampStore.h"

#include <QFileInfo>
#include <QSettings>

QString settingsFolderPath() {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                             QStringLiteral("Vexlora"));
    return QFileInfo(settings.fileName()).absolutePath();
}

QString UserStampStore::stampIdForBrushIndex(int brushIndex) const {
    for (const UserStamp& stamp : stamps)
        if (stamp.brushIndex == brushIndex)
            return stamp.id;
    return {};
}

int UserStampStore::brushIndexForStampRef(const QString& kind, const QString& id) const {
    if (kind != QLatin1String("user-stamp") || id.isEmpty())
        return -1;
    for (const UserStamp& stamp : stamps)
        if (stamp.id == id)
            return stamp.brushIndex;
    return -1;
}
