#pragma once

#include <QString>

struct ProjectLoadState;

// Reads a project file into the state for its content to be brought into the
// open scene (scene import, library items); the reason there is nothing to
// bring (the reader's own error, or that the file holds no frame), or empty.
QString readImportedContentProblem(const QString& path, ProjectLoadState& state);
