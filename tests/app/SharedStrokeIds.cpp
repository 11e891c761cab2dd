/*
 * Walks layers, keys, figures, segments and strokes in order and stops at the first stroke id met
 * a second time within one key. The scene's layers are searched before the clips, so a fault there
 * is the one reported.
 */
#include "SharedStrokeIds.h"

#include "model/Group.h"
#include "model/Layer.h"

#include <QSet>

namespace {

std::optional<std::string> sharedIn(const std::vector<Layer>& layers, const std::string& where) {
    for (std::size_t i = 0; i < layers.size(); ++i)
        for (const auto& [frame, key] : layers[i].frames) {
            // Made anew for each key: the same id may recur in another key or layer, but not in
            // two figures of one key.
            QSet<QString> seen;
            for (const Figure& figure : key.figures)
                for (const Segment& segment : figure.segments)
                    for (const DrawingStroke& stroke : segment.drawingStrokes) {
                        // Strokes without an id are skipped, so two of them don't count as a pair.
                        if (!stroke.hasStrokeId())
                            continue;
                        // The figure named is the one holding the second occurrence.
                        if (seen.contains(stroke.strokeId))
                            return "stroke id " + stroke.strokeId.toStdString() + " twice in " +
                                   where + "layer " + std::to_string(i) + ", key " +
                                   std::to_string(frame) + " (figure " + std::to_string(figure.id) +
                                   ")";
                        seen.insert(stroke.strokeId);
                    }
        }
    return std::nullopt;
}

} // namespace

std::optional<std::string> sharedStrokeIdFault(const std::vector<Layer>& layers,
                                               const std::vector<Group>& clips) {
    if (auto fault = sharedIn(layers, {}))
        return fault;
    for (const Group& clip : clips)
        if (auto fault = sharedIn(clip.clipLayers, "clip " + std::to_string(clip.id) + ", "))
            return fault;
    return std::nullopt;
}
