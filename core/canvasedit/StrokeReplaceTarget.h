#pragma once

#include <QString>

// The stroke a Ctrl-click with the draw or blob tool chose: the next
// finished stroke takes its place.
struct StrokeReplaceTarget {
    int figureId = -1;
    int segmentId = -1;
    QString strokeId;

    bool isComplete() const { return figureId >= 0 && segmentId >= 0 && !strokeId.isEmpty(); }
};
