/*
 * Sorts ids into drawing routes by fixed ranges first and catalogue lookups after, so the answer
 * for a registered texture changes when it is unregistered.
 */
#include "brushes/BrushIdKinds.h"

#include "brushes/BrushCatalogue.h"
#include "model/Figure.h"

bool isTextureBrushId(int id) {
    return (id >= 1 && id <= 49) || isPackBrushTexture(id) || isUserTileTexture(id) ||
           isProjectTexture(id);
}

bool isFillTextureId(int id) {
    return (id >= 0 && id <= 49) || isPackFillTexture(id) || isUserTileTexture(id) ||
           isProjectTexture(id);
}

// Needs no registered stamp: an id from 100 up counts unless isTextureBrushId() claims it.
bool isStampBrushId(int id) {
    return id >= kFirstStampId && !isTextureBrushId(id);
}

bool usesStampBrushes(const Figure& figure) {
    for (const Segment& segment : figure.segments)
        for (const DrawingStroke& stroke : segment.drawingStrokes)
            if (isStampBrushId(stroke.effectiveBrushIndex(figure.brush)))
                return true;
    return false;
}
