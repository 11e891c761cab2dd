#pragma once

#include <QString>

// What a file dialog opens for, which picks the standard folders it falls
// back on after the desktop.
enum class StartFolderUse { Documents, Pictures, Videos };

// Where a file dialog opens: the remembered folder while it exists, else the
// desktop, else the use's own standard folders, else home. A missing folder is
// never offered: a dialog would open somewhere else, or make it.
QString startFolder(const QString& remembered, StartFolderUse use);
