#pragma once

#include <QPointF>
#include <QString>
#include <Qt>

#include <vector>

// A brush-tool stroke as the canvas captured it, handed over on release: the
// canvas-input service tells a click from a stroke and shapes and commits it.
struct DrawnStroke {
    // The captured samples, stabilized and end-corrected, one pressure each.
    std::vector<QPointF> points;
    std::vector<double> pressures;
    Qt::KeyboardModifiers modifiers;
    // Where the button went down and came up, before any snapping.
    QPointF pressPoint;
    QPointF releasePoint;
    // The start the chain snapped to; a closed stroke ends there.
    QPointF start;
    bool closed = false;
    // The end snapped onto another stroke, at endPoint.
    bool endOnStroke = false;
    QPointF endPoint;
    // The live preview's stroke id and target figure (stamp brushes keep
    // them, so the preview's dabs stay), and the frame the preview drew on.
    QString strokeId;
    int figureId = -1;
    int frame = -1;
};
