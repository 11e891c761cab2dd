/*
 * Changes properties of the selected segments, such as flags, cap style, type and bend, across the
 * selected keys. Toggles read the first target in the current key, negate its value once and write
 * that same value to the other targets, so a mixed selection ends up uniform. The edits run key by
 * key through editSelectedKeys, whose callback returns whether it changed the key. Which segments
 * are meant is decided in a fixed order: the multi-selection, then the single selected segment,
 * then, where the command allows it, whole figures.
 */
#include "core/Director.h"

#include "core/UnavailableCommand.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectedKeyEdits.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <functional>
#include <optional>

namespace {

// The edit of the selected segments in every selected key as one undo step:
// the multi-segment selection, else the first selected figure's selected
// segment, else (when `wholeFigures`) every segment of the selected figures.
void editSelectedSegments(Director& director, const std::function<void(Segment&)>& write,
                          bool wholeFigures) {
    // Also guards the front() below: that branch runs only without pairs, so at least one figure
    // must be selected there.
    if (director.selection().selectedFigureIds.empty() &&
        director.selection().selectedSegmentPairs.empty())
        return;
    const int layer = director.currentLayer;
    editSelectedKeys(director, [&](Frame& key) {
        bool touched = false;
        if (!director.selection().selectedSegmentPairs.empty()) {
            for (const auto& [figureId, segmentId] : director.selection().selectedSegmentPairs) {
                Figure* figure = key.findFigure(figureId);
                const int index = figure ? figure->segmentIndex(segmentId) : -1;
                // A key need not hold each selected figure or segment; the pairs it lacks are
                // skipped and the rest are still written.
                if (index < 0)
                    continue;
                write(figure->segments[std::size_t(index)]);
                director.buildFigure(key, layer, figureId, false);
            }
            // Without wholeFigures this branch is also taken when no segment is selected. The
            // lookup then finds nothing and the key is left alone, so a toggle does not spread
            // over a whole figure.
            touched = true;
        } else if (director.selection().selectedSegment >= 0 || !wholeFigures) {
            Figure* figure = key.findFigure(director.selection().selectedFigureIds.front());
            const int index =
                figure ? figure->segmentIndex(director.selection().selectedSegment) : -1;
            if (index >= 0) {
                write(figure->segments[std::size_t(index)]);
                director.buildFigure(key, layer, figure->id, false);
                touched = true;
            }
        } else {
            for (const int id : director.selection().selectedFigureIds) {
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
    // The result points into the current key's own segment list, so it is to be read before an
    // edit starts, not held across one.
    const Frame* key =
        keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    if (!key)
        return nullptr;
    // With neither pairs nor figures selected the ids are not usable, the lookups fail and the
    // result is null.
    const auto [figureId, segmentId] =
        !director.selection().selectedSegmentPairs.empty()
            ? director.selection().selectedSegmentPairs.front()
            : std::pair<int, int>(director.selection().selectedFigureIds.empty()
                                      ? -1
                                      : director.selection().selectedFigureIds.front(),
                                  director.selection().selectedSegment);
    const Figure* figure = key->findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    return index >= 0 ? &figure->segments[std::size_t(index)] : nullptr;
}

// Sets a flag on every target to the negation of the first target's.
void toggleSegmentFlag(Director& director, bool Segment::*flag) {
    const Segment* first = firstTargetSegment(director);
    if (!first)
        return;
    // Fixed before the edit. Negating each segment by itself would merely swap a mixed selection:
    // with one flag on and one off, and the first on, both are now turned off.
    const bool value = !(first->*flag);
    editSelectedSegments(
        director, [flag, value](Segment& segment) { segment.*flag = value; }, false);
    director.updateProperties();
}

} // namespace

void FigureEditService::toggleStatic(bool) {
    toggleSegmentFlag(m_director, &Segment::isStatic);
}

void FigureEditService::toggleAnchor(bool) {
    toggleSegmentFlag(m_director, &Segment::anchor);
}

// Fills work on two levels: with segments selected the segment flag is toggled, otherwise the flag
// of the whole figure.
void FigureEditService::toggleFillCommand(bool) {
    if (m_director.selection().selectedFigureIds.empty() &&
        m_director.selection().selectedSegmentPairs.empty())
        return;
    if (!m_director.selection().selectedSegmentPairs.empty() ||
        m_director.selection().selectedSegment >= 0) {
        toggleSegmentFlag(m_director, &Segment::filled);
        return;
    }
    const Frame* current =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    const Figure* first =
        current ? current->findFigure(m_director.selection().selectedFigureIds.front()) : nullptr;
    if (!first)
        return;
    // Taken from the first selected figure in the current key and used for the others in all
    // selected keys, so they end up alike.
    const bool filled = !first->filled;
    editSelectedKeys(m_director, [&](Frame& key) {
        bool touched = false;
        for (const int id : m_director.selection().selectedFigureIds) {
            if (Figure* figure = key.findFigure(id)) {
                figure->filled = filled;
                // Marked before the rebuild, so that the figure's stored fill outline is not taken
                // as current after the change.
                figure->fillUnionPathStale = true;
                m_director.buildFigure(key, m_director.currentLayer, id, false);
                touched = true;
            }
        }
        return touched;
    });
}

// Passes true for whole figures, so with no segment selected the style goes to every segment of
// the selected figures. The three commands below differ only in the number they hand over.
void FigureEditService::setCapStyle(int style) {
    editSelectedSegments(
        m_director, [style](Segment& segment) { segment.capStyle = style; }, true);
}

void FigureEditService::setAllCapsRound() {
    setCapStyle(0);
}

void FigureEditService::setAllCapsBlock() {
    setCapStyle(1);
}

void FigureEditService::setAllCapsSquare() {
    setCapStyle(2);
}

namespace {

// The first selected figure's selected segment, changed in every selected key
// that holds it, as one undo step.
void changeSelectedSegmentInKeys(Director& director,
                                 const std::function<void(Frame&, Figure&, int index)>& change) {
    // Without a figure the front() below would have nothing to read; -1 means no segment is
    // selected.
    if (director.selection().selectedFigureIds.empty() ||
        director.selection().selectedSegment == -1)
        return;
    editSelectedKeys(director, [&](Frame& key) {
        Figure* figure = key.findFigure(director.selection().selectedFigureIds.front());
        const int index = figure ? figure->segmentIndex(director.selection().selectedSegment) : -1;
        // The segment is looked up afresh in each key, since its index may differ between them; a
        // key without it is reported as unchanged.
        if (index < 0)
            return false;
        // Passes the index and not a reference, because a change may append to the segment list
        // and so move its elements.
        change(key, *figure, index);
        return true;
    });
}

} // namespace

// A line segment becomes an ellipse and back.
void FigureEditService::changeSegmentType(bool) {
    Utilities& shapes = m_director.utilities ? *m_director.utilities : Utilities::instance();
    changeSelectedSegmentInKeys(m_director, [&shapes](Frame&, Figure& figure, int index) {
        Segment& segment = figure.segments[std::size_t(index)];
        // Any type other than a line becomes a line, so two calls bring a line back to a line. The
        // shape depends on the type and is rebuilt after it.
        segment.type = segment.type == Segment::Line ? Segment::Ellipse : Segment::Line;
        segment.shape = shapes.segmentPath(figure, segment);
    });
}

// A segment turns bendy, or plain again, with its bend reset.
void FigureEditService::changeCurveType(bool) {
    changeSelectedSegmentInKeys(m_director, [this](Frame& key, Figure& figure, int index) {
        Segment& segment = figure.segments[std::size_t(index)];
        segment.bendy = !segment.bendy;
        // Reset in both directions, so a segment made bendy again starts straight and does not
        // return to its former bend.
        segment.curve = 0.0;
        m_director.buildFigure(key, m_director.currentLayer, figure.id, false);
    });
}

// The segment becomes two halves: a copy takes the first half from the old
// start, the segment keeps the second half with its children.
void FigureEditService::splitSegment(bool) {
    changeSelectedSegmentInKeys(m_director, [this](Frame& key, Figure& figure, int index) {
        // A full copy, so the first half inherits the old parent and with it the old start.
        // Splitting segment 5 (parent 2, length 80) when the next id is 9 gives 9 (parent 2,
        // length 40) and 5 (parent 9, length 40); children that name 5 still hang at the far end.
        Segment half = figure.segments[std::size_t(index)];
        half.id = Utilities::nextSegmentId(figure);
        half.length /= 2.0;
        half.updateVector();
        // This reference is finished with before the push below, which may reallocate the list and
        // leave it dangling.
        Segment& segment = figure.segments[std::size_t(index)];
        segment.length /= 2.0;
        segment.updateVector();
        segment.parent = half.id;
        figure.segments.push_back(std::move(half));
        m_director.buildFigure(key, m_director.currentLayer, figure.id, false);
    });
}

void FigureEditService::makeRubberLimb(bool) {
    if (m_director.selection().selectedFigureIds.empty() ||
        m_director.selection().selectedSegment < 0 || m_director.selection().selectedFrames.empty())
        return;
    // The checks look at the segment in the first selected key only; the other selected keys are
    // not consulted.
    const Frame* key = keyAt(m_director.layers, m_director.currentLayer,
                             m_director.selection().selectedFrames.front());
    const Figure* figure =
        key ? key->findFigure(m_director.selection().selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->segmentIndex(m_director.selection().selectedSegment) : -1;
    if (index < 0)
        return;
    const Segment& segment = figure->segments[std::size_t(index)];
    // Ellipses are tested first, so a static ellipse gets the message about ellipses and not the
    // one about static segments.
    if (segment.type == Segment::Ellipse) {
        m_director.showTransientStatus(tr("Make Rubber Limb is not available on ellipse segments."),
                                       4000);
        return;
    }
    if (segment.isStatic || segment.polyfillPlaceholder) {
        m_director.showTransientStatus(tr("Make Rubber Limb needs a non-static line segment."),
                                       4000);
        return;
    }
    reportUnavailableCommand(m_director, tr("Make Rubber Limb"));
}
