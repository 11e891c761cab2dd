#pragma once

#include "model/StrokeBrushSettings.h"

#include <QHash>
#include <QString>

class XmlReader;
class XmlWriter;

// The open project's stored brush settings, one per brush index (held by the
// Director, saved with the project body). Keys are never negative, a stored
// settings' index equals its key, and every entry has an override set.
using ProjectBrushPresets = QHash<int, StrokeBrushSettings>;

// Applies one child element ("Spacing", "BrushSpacing" or "FigureBrushSpacing"
// …) to the settings. False for an unknown name (nothing changes) or a value
// that does not parse (the override is cleared). Values are clamped to the
// editor's ranges.
bool readStrokeBrushSettingsXml(StrokeBrushSettings& settings, const QString& name,
                                const QString& text);

// One text element per set override that changes the brush's effective value,
// into the element the caller has opened; each name begins with the prefix
// ("Brush" in strokes, "FigureBrush" in figures).
void writeStrokeBrushSettingsXml(XmlWriter& writer, const StrokeBrushSettings& settings,
                                 const QString& prefix = QString());

// Reads the StrokeBrushPresets section at which the reader stands; false when
// it stands elsewhere.
bool readStrokeBrushPresetsXml(ProjectBrushPresets& table, XmlReader& reader);
// Writes the section, or nothing for an empty table.
void writeStrokeBrushPresetsXml(const ProjectBrushPresets& table, XmlWriter& writer);

// Keeps the settings under their index while any override is set, else
// removes the entry; a negative index changes nothing.
void storeProjectBrushPreset(ProjectBrushPresets& table, const StrokeBrushSettings& settings);
bool removeProjectBrushPreset(ProjectBrushPresets& table, int brushIndex);
// The stored entry, or settings of that index without override.
StrokeBrushSettings projectBrushPreset(const ProjectBrushPresets& table, int brushIndex);
