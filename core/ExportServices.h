#pragma once

#include <QString>

class Viewer;

// The message with the canvas's last export failure appended as details,
// or unchanged when there was none.
QString withExportErrorDetails(const Viewer& viewer, const QString& message);
