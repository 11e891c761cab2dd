#pragma once

#include <QPixmap>
#include <QString>

// The first frame thumbnail stored in the XML body of a library item or
// project file (inline, or as an embedded asset named by its hash); null
// for a missing or unreadable file or a body that stores none.
QPixmap readLibraryItemThumbnail(const QString& path);
