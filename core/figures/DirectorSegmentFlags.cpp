#include "core/Director.h"

#include "core/UnavailableCommand.h"
#include "core/figures/SelectedKeyEdits.h"
#include "core/frames/KeyLookup.h"
#include "geometry/Utilities.h"

#include <functional>
#include <optional>

namespace {

// The edit of the selected segments in every selected key as one undo step:
// the multi-segment selection, else the first selected figure's selected
// segment, else (when `wholeFigures`) every segment of the selected figures.
void editSelectedSegments(Director& director, const std::function<void(Segment&)>& write,
                          bool wholeFigures) {
    if (director.selectedFigureIds.empty() && director.selectedSegmentPairs.empty())
        return;
    const int layer = director.currentLayer;
    editSelectedKeys(director, [&](Frame& key) {
        bool touched = false;
        if (!director.selectedSegmentPairs.empty()) {
            for (const auto& [figureId, segmentId] : director.selectedSegmentPairs) {
                Figure* figure = key.findFigure(figureId);
                const int index = figure ? figure->segmentIndex(segmentId) : -1;
                if (index < 0)
                    continue;
                write(figure->segments[std::size_t(index)]);
                director.buildFigure(key, layer, figureId, false);
            }
            touched = true;
        } else if (director.selectedSegment >= 0 || !wholeFigures) {
            Figure* figure = key.findFigure(director.selectedFigureIds.front());
            const int index = figure ? figure->segmentIndex(director.selectedSegment) : -1;
            if (index >= 0) {
                write(figure->segments[std::size_t(index)]);
                director.buildFigure(key, layer, figure->id, false);
                touched = true;
            }
        } else {
            for (const int id : director.selectedFigureIds) {
                Figure* figure = key.findFigure(id);
                if (!figure)
                    continue;
                for (Segment& segment : figure->segments)
                    write(segment);
                director.buildFigure(key, layer, id, false);
                touched = true;
            }
        }
        return touched;
    });
}

// The first target of a toggle, looked up in the current key: the first
// selected pair, else the first selected figure's selected segment.
const Segment* firstTargetSegment(const Director& director) {
    const Frame* key = keyAt(director.layers, director.currentLayer, director.currentKey);
    if (!key)
        return nullptr;
    const auto [figureId, segmentId] =
        !director.selectedSegmentPairs.empty()
            ? director.selectedSegmentPairs.front()
            : std::pair<int, int>(director.selectedFigureIds.empty()
                                      ? -1
                                      : director.selectedFigureIds.front(),
                                  director.selectedSegment);
    const Figure* figure = key->findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    return index >= 0 ? &figure->segments[std::size_t(index)] : nullptr;
}

// Sets a flag on every target to the negation of the first target's.
void toggleSegmentFlag(Director& director, bool Segment::*flag) {
    const Segment* first = firstTargetSegment(director);
    if (!first)
        return;
    const bool value = !(first->*flag);
    editSelectedSegments(director, [flag, value](Segment& segment) { segment.*flag = value; },
                         false);
    director.updateProperties();
}

} // namespace

void Director::toggleStatic(bool) {
    toggleSegmentFlag(*this, &Segment::isStatic);
}

void Director::toggleAnchor(bool) {
    toggleSegmentFlag(*this, &Segment::anchor);
}

void Director::toggleFillCommand(bool) {
    if (selectedFigureIds.empty() && selectedSegmentPairs.empty())
        return;
    if (!selectedSegmentPairs.empty() || selectedSegment >= 0) {
        toggleSegmentFlag(*this, &Segment::filled);
        return;
    }
    const Frame* current = keyAt(layers, currentLayer, currentKey);
    const Figure* first = current ? current->findFigure(selectedFigureIds.front()) : nullptr;
    if (!first)
        return;
    const bool filled = !first->filled;
    editSelectedKeys(*this, [&](Frame& key) {
        bool touched = false;
        for (const int id : selectedFigureIds) {
            if (Figure* figure = key.findFigure(id)) {
                figure->filled = filled;
                figure->fillUnionPathStale = true;
                buildFigure(key, currentLayer, id, false);
                touched = true;
            }
        }
        return touched;
    });
}

void Director::setCapStyle(int style) {
    editSelectedSegments(*this, [style](Segment& segment) { segment.capStyle = style; }, true);
}

void Director::setAllCapsRound() {
    setCapStyle(0);
}

void Director::setAllCapsBlock() {
    setCapStyle(1);
}

void Director::setAllCapsSquare() {
    setCapStyle(2);
}

namespace {

// The first selected figure's selected segment, changed in every selected key
// that holds it, as one undo step.
void changeSelectedSegmentInKeys(Director& director,
                                 const std::function<void(Frame&, Figure&, int index)>& change) {
    if (director.selectedFigureIds.empty() || director.selectedSegment == -1)
        return;
    editSelectedKeys(director, [&](Frame& key) {
        Figure* figure = key.findFigure(director.selectedFigureIds.front());
        const int index = figure ? figure->segmentIndex(director.selectedSegment) : -1;
        if (index < 0)
            return false;
        change(key, *figure, index);
        return true;
    });
}

} // namespace

// A line segment becomes an ellipse and back.
void Director::changeSegmentType(bool) {
    Utilities& shapes = utilities ? *utilities : Utilities::instance();
    changeSelectedSegmentInKeys(*this, [&shapes](Frame&, Figure& figure, int index) {
        Segment& segment = figure.segments[std::size_t(index)];
        segment.type = segment.type == Segment::Line ? Segment::Ellipse : Segment::Line;
        segment.shape = shapes.segmentPath(figure, segment);
    });
}

// A segment turns bendy, or plain again, with its bend reset.
void Director::changeCurveType(bool) {
    changeSelectedSegmentInKeys(*this, [this](Frame& key, Figure& figure, int index) {
        Segment& segment = figure.segments[std::size_t(index)];
        segment.bendy = !segment.bendy;
        segment.curve = 0.0;
        buildFigure(key, currentLayer, figure.id, false);
    });
}

// The segment becomes two halves: a copy takes the first half from the old
// start, the segment keeps the second half with its children.
void Director::splitSegment(bool) {
    changeSelectedSegmentInKeys(*this, [this](Frame& key, Figure& figure, int index) {
        Segment half = figure.segments[std::size_t(index)];
        half.id = Utilities::nextSegmentId(figure);
        half.length /= 2.0;
        half.updateVector();
        Segment& segment = figure.segments[std::size_t(index)];
        segment.length /= 2.0;
        segment.updateVector();
        segment.parent = half.id;
        figure.segments.push_back(std::move(half));
        buildFigure(key, currentLayer, figure.id, false);
    });
}

void Director::makeRubberLimb(bool) {
    if (selectedFigureIds.empty() || selectedSegment < 0 || selectedFrames.empty())
        return;
    const Frame* key = keyAt(layers, currentLayer, selectedFrames.front());
    const Figure* figure = key ? key->findFigure(selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->segmentIndex(selectedSegment) : -1;
    if (index < 0)
        return;
    const Segment& segment = figure->segments[std::size_t(index)];
    if (segment.type == Segment::Ellipse) {
        showTransientStatus(tr("Make Rubber Limb is not available on ellipse segments."), 4000);
        return;
    }
    if (segment.isStatic || segment.polyfillPlaceholder) {
        showTransientStatus(tr("Make Rubber Limb needs a non-static line segment."), 4000);
        return;
    }
    reportUnavailableCommand(*this, tr("Make Rubber Limb"));
}
