#pragma once

#include "model/FigureFx.h"
#include "model/SceneFx.h"

class FxWidget;
class SceneFxWidget;
class QWidget;

// The card of an effect's kind, loaded with the effect and headed by the
// kind's icon; null for a kind without a card. The caller places it, sets
// its stack index (and scope) and connects it.
FxWidget* createFigureFxWidget(const FigureFx& fx, QWidget* parent);
SceneFxWidget* createSceneFxWidget(const SceneFx& fx, QWidget* parent);
