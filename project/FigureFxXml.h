#pragma once

#include "model/FigureFx.h"

#include <QString>

#include <vector>

class XmlReader;
class XmlWriter;

// The name "Type" carries; kinds outside the table are written "Blur".
QString figureFxKindName(int kind);
// Exact names; "Aura" and "SegmentAura" are older names of the energy
// effect, anything else is a blur.
int figureFxKindFromName(const QString& name);

// An effect stack as "Fx_0", "Fx_1" … under `elementName`, each entry with
// only the values of its own kind that differ from a fresh entry's. Nothing
// at all for an empty stack.
void writeFigureFxStackXml(XmlWriter& writer, const std::vector<FigureFx>& stack,
                           const QString& elementName);
// The "Fx_" children of the element the reader stands on, in document order;
// every kind's values are taken whatever the entry's kind.
std::vector<FigureFx> readFigureFxStackXml(XmlReader& reader);
