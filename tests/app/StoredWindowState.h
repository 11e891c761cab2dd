#pragma once

#include <QSettings>

// Panel places and modes stored by earlier tests would move the panels or
// start the window with the other timeline: a test's window starts without
// them.
inline void forgetStoredWindowState() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                       QStringLiteral("Vexlora"));
    for (const char* key :
         {"caddy", "morphs", "motion", "motionpaths", "character", "ui", "workspace",
          "timeline/advancedmode", "timeline/advancedheight", "timeline/characterheight"})
        settings.remove(QString::fromLatin1(key));
}
