#pragma once

#include "model/FigureFx.h"

#include <QString>

#include <vector>

class XmlReader;

// The sprite reference of an energy effect's charge sprite; an index outside
// the list gives the first sprite's.
QString auraChargeSpriteId(int index);
// The index of a charge sprite named by its reference or, as older files do,
// by its name ("Streak"); 0 for anything else.
int auraChargeSpriteIndex(const QString& refOrName);

// The energy effects of an older "FigureAura" element, one per "Aura" child,
// each with its lightning colour and paint taken from its own colour. The
// reader stands on "FigureAura" and is left after its end.
std::vector<FigureFx> readFigureAuraElements(XmlReader& reader);
