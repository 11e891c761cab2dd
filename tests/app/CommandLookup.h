#pragma once

#include "core/Commands.h"

#include <QAction>

// The window's command of that id, as its menus and shortcuts reach it.
inline QAction* command(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}
