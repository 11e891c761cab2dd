#pragma once

#include "model/StrokeBrushSettings.h"

#include <QJsonObject>

// {"index", and one key per set override}, overrides at their defaults too.
QJsonObject writeStrokeBrushSettingsJson(const StrokeBrushSettings& settings);
// False, leaving the settings alone, when "index" is missing, not a whole
// number or negative. A value that is no number (no whole number for the two
// integer settings) leaves its override unset; numbers are clamped to the
// editor's ranges.
bool readStrokeBrushSettingsJson(const QJsonObject& object, StrokeBrushSettings& settings);
