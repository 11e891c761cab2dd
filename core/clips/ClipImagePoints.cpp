// Segments that show a clip keep its content in place after the content
// moved or the clip's box changed size.
#include "core/clips/ClipImagePoints.h"

#include "model/Group.h"
#include "model/Layer.h"

namespace {

// Rewrites the image points of segments showing one clip, in the scene's layers and inside the
// clips, so its content stays put after a move or resize.
void refitLayers(std::vector<Layer>& layers, int clipId, double oldSize, QPointF shift,
                 double newSize) {
    // Points are fractions of the box with 0.5 as its middle. For x 0.75, old size 100, shift 10
    // and new size 200: (25 - 10) / 200 + 0.5 = 0.575.
    const auto refit = [&](const QPointF& point) {
        return QPointF(((point.x() - 0.5) * oldSize - shift.x()) / newSize + 0.5,
                       ((point.y() - 0.5) * oldSize - shift.y()) / newSize + 0.5);
    };
    for (Layer& layer : layers) {
        for (auto& [key, frame] : layer.frames) {
            for (Figure& figure : frame.figures) {
                for (Segment& segment : figure.segments) {
                    if (segment.segGroupId != clipId)
                        continue;
                    segment.setImageStart(refit(segment.imageStart()));
                    segment.setImageEnd(refit(segment.imageEnd()));
                }
            }
        }
    }
}

} // namespace

void refitClipImagePoints(std::vector<Layer>& layers, std::vector<Group>& clips, int clipId,
                          double oldSize, QPointF shift, double newSize) {
    // Keeps the division by newSize away from zero.
    if (oldSize <= 1e-6 || newSize <= 1e-6)
        return;
    refitLayers(layers, clipId, oldSize, shift, newSize);
    for (Group& clip : clips)
        refitLayers(clip.clipLayers, clipId, oldSize, shift, newSize);
}
