#pragma once

#include <functional>
#include <map>
#include <vector>

class Figure;
class Layer;

// Gives every figure of the layers a fresh id, as a clip made unique or a
// placed character needs. An old id not yet in idMap gets the next id from
// newFigureId; idMap (old id to new id) carries over between calls. An
// attachment to a figure inside the map follows it, one to a figure outside
// is dropped. Each renumbered figure is handed to rebuild, and each frame's
// clip changes and morph drivers follow the same map.
void renumberFigureIds(std::vector<Layer>& layers, std::map<int, int>& idMap,
                       const std::function<int()>& newFigureId,
                       const std::function<void(Figure&)>& rebuild);
