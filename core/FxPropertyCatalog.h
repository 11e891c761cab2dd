#pragma once

#include "model/FxClip.h"

#include <QString>
#include <QStringList>

struct FigureFx;
struct SceneFx;

// The animatable settings of every effect kind: the ids their tracks use,
// the value kind each carries, the field each reads and writes, and the name
// each shows. Rows match by kind and exact, case-sensitive id.

// A kind's property ids in catalogue order; empty for a kind without rows.
QStringList figureFxPropertyIds(int kind);
QStringList sceneFxPropertyIds(int kind);

// The setting as a value of its row's kind; Number 0 when the kind has no such id.
FxPropertyValue readFigureFxProperty(const FigureFx& fx, const QString& propertyId);
FxPropertyValue readSceneFxProperty(const SceneFx& fx, const QString& propertyId);

// Writes the value into the setting through its row's field, whatever kind
// the value carries; false when the kind has no such id.
bool writeFigureFxProperty(FigureFx& fx, const QString& propertyId, const FxPropertyValue& value);
bool writeSceneFxProperty(SceneFx& fx, const QString& propertyId, const FxPropertyValue& value);

// The translated name of a property; the id itself when it has none.
QString fxPropertyDisplayName(const QString& propertyId);

// Takes the clip's switch and id, and every track of a catalogued setting
// at the frame (this kind's settings only).
void applyFxClip(FigureFx& fx, const FxClip& clip, double frame);
void applyFxClip(SceneFx& fx, const FxClip& clip, double frame);

// Static values of every catalogued setting of the effect's kind.
void syncStaticFromFigureFx(FxClip& clip, const FigureFx& fx);
void syncStaticFromSceneFx(FxClip& clip, const SceneFx& fx);
// The effect's switch and every catalogued setting, keyed at the frame
// where a track is animated.
void writeFigureFxAt(FxClip& clip, const FigureFx& fx, int frame);
void writeSceneFxAt(FxClip& clip, const SceneFx& fx, int frame);
