#pragma once

#include <vector>

class Figure;

// A figure copied into a key beside its original would share its strokes'
// ids, and whatever finds a stroke by its id (selection, undo, morphs, the
// pairing of in-betweens) would take the wrong one. Each drawing stroke of
// the figure whose id a figure of keyFigures or an earlier stroke of its own
// already holds gets a new one; the others keep theirs, as files and undo
// steps refer to them. A figure of keyFigures with the figure's own id is the
// one it replaces and does not count. The new id follows from the old one and
// the figure's and segment's ids, so a copy placed in several keys under one
// figure id keeps one id per stroke across them.
void freshenClashingStrokeIds(Figure& figure, const std::vector<Figure>& keyFigures);
