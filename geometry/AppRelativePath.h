#pragma once

#include <QString>

// A name inside the program's own folder, cleaned; the folder itself for an
// empty name.
QString appRelativePath(const QString& name);
