/*
 * Works in two passes: the first gives each old id a new one, the second rewrites the figures and
 * their frames. Splitting them lets an attachment resolve even if its target comes later in the
 * list.
 */
#include "core/FigureIdRenumbering.h"

#include "model/Layer.h"

void renumberFigureIds(std::vector<Layer>& layers, std::map<int, int>& idMap,
                       const std::function<int()>& newFigureId,
                       const std::function<void(Figure&)>& rebuild) {
    for (const Layer& layer : layers) {
        for (const auto& [key, frame] : layer.frames) {
            for (const Figure& figure : frame.figures) {
                // A figure that appears in several frames under one id keeps a single new id
                // across them.
                if (!idMap.contains(figure.id))
                    idMap.emplace(figure.id, newFigureId());
            }
        }
    }
    for (Layer& layer : layers) {
        for (auto& [key, frame] : layer.frames) {
            for (Figure& figure : frame.figures) {
                figure.id = idMap.at(figure.id);
                if (figure.attachedFigure != -1) {
                    const auto attached = idMap.find(figure.attachedFigure);
                    if (attached != idMap.end()) {
                        figure.attachedFigure = attached->second;
                    } else {
                        figure.attachedFigure = -1;
                        figure.attachedSegment = -1;
                    }
                }
                // Called once the id and attachment are final, so the callback sees the new
                // values.
                if (rebuild)
                    rebuild(figure);
            }
            frame.remapFigureIds(idMap);
        }
    }
}
