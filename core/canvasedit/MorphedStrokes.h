#pragma once

#include "model/DrawingStroke.h"

#include <QStringList>

#include <set>
#include <vector>

class Frame;

// A stroke of a key that the key's morphs reshape, as it stood before an
// edit, with the stroke ids its segment held then.
struct MorphedStroke {
    int figureId = -1;
    int segmentId = -1;
    DrawingStroke stroke;
    QStringList segmentStrokeIds;
};

// The morphed strokes of those figures in the key.
std::vector<MorphedStroke> morphedStrokes(const Frame& key, const std::set<int>& figureIds);

// Drops the morph changes of every held stroke that the edit cut, reshaped
// or took away: on the pieces left they would move the wrong spans. True
// when something is left of a stroke whose morph went.
bool dropChangedStrokeMorphs(Frame& key, const std::vector<MorphedStroke>& held);
