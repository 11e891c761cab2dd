#pragma once

#include <QString>

// Per-process folder that stands in for the user's home, config and data
// folders, so tests never touch a real user's settings.
QString testHomeFolder();

// Where tests leave pictures for a person to look at: the folder named by
// VEXLORA_SHOT_DIR, else the build folder (never the source tree).
QString pictureFolder();

// The fixtures kept with the tests (tests/data).
QString testDataFolder();
