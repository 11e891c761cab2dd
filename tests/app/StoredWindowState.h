#pragma once

#include <QSettings>
#include <QStringList>

// Panel places and modes stored by earlier tests would move the panels or
// start the window with the other timeline: a test's window starts without
// them.
inline QStringList storedWindowStateKeys() {
    return {"caddy", "morphs", "motion", "motionpaths", "character", "ui", "workspace",
            "timeline/advancedmode", "timeline/advancedheight", "timeline/characterheight"};
}

inline void forgetStoredWindowState() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                       QStringLiteral("Vexlora"));
    for (const QString& key : storedWindowStateKeys())
        settings.remove(key);
}
