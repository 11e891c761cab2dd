#pragma once

#include "assets/AbrFile.h"
#include "assets/BrushPackFormat.h"

#include <QImage>

class BrushLibrary;

class QWidget;

// The brushes one file may add: room for the largest sets, while the stamp
// catalogue's 4,887 slots stay mostly free for the user's own stamps.
constexpr int kMaxAbrBrushesPerFile = 500;

// Imports the brushes of a Photoshop brush file (".abr"): each becomes a
// custom stamp (saved at once) with a preset in the library (not saved: the
// caller saves it when importedCount is above 0). Past kMaxAbrBrushesPerFile
// the rest are left out with one warning.
PackImportResult importAbrBrushes(BrushLibrary& library, const QString& path);
// The same with the file read and its tips made on a worker thread, behind a
// window-modal progress dialog over parent whose Cancel adds nothing
// (cancelled in the result).
PackImportResult importAbrBrushesWithProgress(BrushLibrary& library, const QString& path,
                                              QWidget* parent);
// The brush's shape and dynamics as settings of the stamp at brushIndex whose
// tip went into a cellSize cell; every value clamped to what a stroke takes.
StrokeBrushSettings abrBrushToStrokeBrushSettings(const AbrBrush& brush, int brushIndex,
                                                  int cellSize);
// The 128-pixel round tip of a brush without a sampled one.
QImage renderAbrRoundTip(double hardness, double roundness);
// The features of the brush that have no counterpart here, joined by ", ".
QString abrUnsupportedFeatures(const AbrBrush& brush);
