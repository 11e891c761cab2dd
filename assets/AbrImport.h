#pragma once

#include "assets/BrushPackFormat.h"

class BrushLibrary;

// Imports the brush tips of a Photoshop brush file (".abr") as custom stamps
// with presets in the library (not saved). Reading these files is not
// available yet: the result says so.
PackImportResult importAbrFile(const QString& path, BrushLibrary& library);
