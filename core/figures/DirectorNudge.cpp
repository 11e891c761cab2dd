#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/figures/SegmentTurns.h"
#include "core/figures/SelectedKeyEdits.h"
#include "core/frames/KeyLookup.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>

void Director::nudge(double dx, double dy, bool keepLength) {
    if (selectedFigureIds.empty() || !isValidLayer(currentLayer))
        return;
    Utilities& shapes = utilities ? *utilities : Utilities::instance();
    for (const int k : selectedFrames) {
        Frame* key = keyAt(layers, currentLayer, k);
        if (!key)
            continue;
        if (selectedSegment < 0) {
            // A tree moves once, from its root, however many of it are selected.
            std::vector<int> moved;
            for (const int id : selectedFigureIds) {
                if (std::find(moved.begin(), moved.end(), id) != moved.end() ||
                    !key->findFigure(id))
                    continue;
                const int root = Utilities::attachmentRootId(*key, id);
                if (std::find(moved.begin(), moved.end(), root) != moved.end())
                    continue;
                Figure* figure = key->findFigure(root);
                figure->setLocation(figure->location + QPointF(dx, dy));
                shapes.moveAttachedFigures(*key, root);
                moved.push_back(root);
                buildFigure(*key, currentLayer, root, false);
            }
        } else {
            const Figure* first = firstSelectedFigureIn(*key);
            Figure* figure = first ? key->findFigure(first->id) : nullptr;
            const int index = figure ? figure->segmentIndex(selectedSegment) : -1;
            if (index < 0 || figure->segments[std::size_t(index)].isStatic)
                continue;
            Segment& segment = figure->segments[std::size_t(index)];
            const double before = segment.updateAngle();
            segment.dx += dx;
            segment.dy += dy;
            if (keepLength) {
                // A unit step turns the segment by 0.02 rad, carrying its end along the arrow.
                const double turnBy = dy != 0.0 ? (segment.dx > 0.0 ? 0.02 * dy : -0.02 * dy)
                                                : (segment.dy >= 0.0 ? -0.02 * dx : 0.02 * dx);
                segment.angle = before + turnBy;
                segment.updateVector();
                turnWithSegment(shapes, *key, *figure, segment, segment.updateAngle() - before);
            } else {
                segment.updateAngleAndLength();
                shapes.moveAttachedFigures(*key, figure->id);
            }
            buildFigure(*key, currentLayer, figure->id, false);
        }
        updateThumbnail(k);
    }
    if (selectedFrames.size() >= 2 && viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    updateProperties();
    markModified();
}

void Director::snap(double dx, double dy) {
    if (selectedFigureIds.empty() || !isValidLayer(currentLayer))
        return;
    Utilities& shapes = utilities ? *utilities : Utilities::instance();
    editSelectedKeys(*this, [&](Frame& key) {
        const Figure* first = firstSelectedFigureIn(key);
        const int index = first ? first->segmentIndex(selectedSegment) : -1;
        if (index < 0 || first->segments[std::size_t(index)].isStatic)
            return false;
        Figure* figure = key.findFigure(first->id);
        Segment& segment = figure->segments[std::size_t(index)];
        const double from = segment.updateAngle();
        segment.dx = dx;
        segment.dy = dy;
        segment.updateAngle();
        segment.updateVector();
        turnWithSegment(shapes, key, *figure, segment, segment.angle - from);
        buildFigure(key, currentLayer, figure->id, false);
        return true;
    });
}

void Director::centerFigure(bool) {
    if (isTweenFrame(playhead, currentLayer)) {
        warnTweenActionBlocked();
        return;
    }
    Frame* key = keyAt(layers, currentLayer, currentKey);
    if (!key || selectedFigureIds.empty() || !key->findFigure(selectedFigureIds.front()))
        return;
    Utilities& shapes = utilities ? *utilities : Utilities::instance();
    const Frame before = *key;
    bool centred = false;
    for (const int id : selectedFigureIds) {
        Figure* figure = key->findFigure(id);
        if (!figure || figure->attachedFigure != -1)
            continue;
        figure->setLocation(QPointF(0.0, 0.0));
        shapes.moveAttachedFigures(*key, id);
        buildFigure(*key, currentLayer, id, false);
        centred = true;
    }
    updateThumbnail(currentKey);
    updateViewer(false);
    if (centred)
        Undo::instance()->addFrames({currentKey}, {before}, {*key});
    markModified();
}
