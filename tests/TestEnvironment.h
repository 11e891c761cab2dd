#pragma once

#include <QString>

// Per-process folder that stands in for the user's home, config and data
// folders, so tests never touch a real user's settings.
QString testHomeFolder();
