#pragma once

#include <QMap>
#include <QPointF>
#include <QString>

// A look offset shown on the canvas while its handle or pad is dragged.
struct LookPreview {
    bool present = false;
    int layerIndex = -1;
    int figureId = -1;
    int segmentId = -1;
    QPointF offset;
};

// The morph weights of one clip segment shown while the Morphs panel drags
// a slider; empty weights preview nothing.
struct MorphPreview {
    int layerIndex = -1;
    int figureId = -1;
    int segmentId = -1;
    QMap<QString, double> weights;

    bool targets(int layer, int figure, int segment) const {
        return layerIndex == layer && figureId == figure && segmentId == segment;
    }
};
