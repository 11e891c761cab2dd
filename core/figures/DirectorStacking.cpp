/*
 * Changes drawing order by moving elements within a key's figure list or a figure's segment list,
 * where later elements are drawn further forward. The four commands differ only in the step they
 * hand to restackSelection, which picks what moves and applies it through editSelectedKeys.
 * Figures move together through restackBlock, while a single segment or polyfill placeholder moves
 * through restack.
 */
#include "core/Director.h"

#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>
#include <iterator>

namespace {

enum class Stacking { Forward, Backward, Front, Back };

// Moves one element of a stacking list (first drawn at the back); false when
// it is already at that end.
template <typename T> bool restack(std::vector<T>& list, std::size_t index, Stacking step) {
    const bool towardsFront = step == Stacking::Forward || step == Stacking::Front;
    // The range check comes first, which also covers an empty list, so the end tests only see a
    // valid index.
    if (index >= list.size() || (towardsFront ? index + 1 == list.size() : index == 0))
        return false;
    T moving = list[index];
    list.erase(list.begin() + std::ptrdiff_t(index));
    std::size_t target = 0;
    switch (step) {
    case Stacking::Forward:
        // The target counts places after the erase. With A B C D and index 1, erasing B leaves A C
        // D, and inserting at 2 gives A C B D.
        target = index + 1;
        break;
    case Stacking::Backward:
        target = index - 1;
        break;
    case Stacking::Front:
        target = list.size();
        break;
    case Stacking::Back:
        target = 0;
        break;
    }
    list.insert(list.begin() + std::ptrdiff_t(target), std::move(moving));
    return true;
}

// Moves the selected elements as one block in their stacking order: one
// place past their first unselected neighbour, or to an end.
template <typename T, typename Selected>
void restackBlock(std::vector<T>& list, const Selected& selected, Stacking step) {
    std::vector<T> block;
    std::vector<T> rest;
    std::size_t place = 0;
    bool placed = false;
    for (T& element : list) {
        if (selected(element)) {
            // The place is the number of unselected elements before the first selected one, which
            // is where the block sits in rest.
            if (!placed)
                place = rest.size();
            placed = true;
            block.push_back(std::move(element));
        } else {
            rest.push_back(std::move(element));
        }
    }
    if (block.empty()) {
        // The loop has moved every element out of the list, so it must be refilled even when
        // nothing was selected.
        list = std::move(rest);
        return;
    }
    switch (step) {
    case Stacking::Forward:
        // With A B C D E and B and D selected, rest is A C E and place goes from 1 to 2, giving A
        // C B D E: the block closes up as it moves. The cap keeps a block already in front at the
        // end.
        place = std::min(place + 1, rest.size());
        break;
    case Stacking::Backward:
        place = place == 0 ? 0 : place - 1;
        break;
    case Stacking::Front:
        place = rest.size();
        break;
    case Stacking::Back:
        place = 0;
        break;
    }
    rest.insert(rest.begin() + std::ptrdiff_t(place), std::make_move_iterator(block.begin()),
                std::make_move_iterator(block.end()));
    list = std::move(rest);
}

// One kind of thing moves per call: the selected polyfill, else the selected
// segment, else the selected figures, in every selected key.
void restackSelection(Director& director, Stacking step) {
    if (director.selection().selectedFigureIds.empty() ||
        !director.isValidLayer(director.currentLayer))
        return;
    const Frame* current =
        keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    const int firstId = director.selection().selectedFigureIds.front();
    // The first figure must exist in the current key, even though the edit then runs over the
    // selected keys.
    if (!current || !current->findFigure(firstId))
        return;
    const bool figureBranch =
        director.selection().selectedPolyfill == -1 && director.selection().selectedSegment == -1;
    editSelectedKeys(director, [&](Frame& key) {
        if (figureBranch) {
            const std::vector<int>& ids = director.selection().selectedFigureIds;
            restackBlock(
                key.figures,
                [&ids](const Figure& figure) {
                    return std::find(ids.begin(), ids.end(), figure.id) != ids.end();
                },
                step);
            return true;
        }
        Figure* figure = key.findFigure(firstId);
        if (!figure)
            return false;
        // Segment and polyfill ids are turned into an index in each key separately, since the
        // order may differ between keys. A polyfill takes precedence when both are set.
        const int index =
            director.selection().selectedPolyfill != -1
                ? figure->polyfillPlaceholderIndex(director.selection().selectedPolyfill)
                : figure->segmentIndex(director.selection().selectedSegment);
        if (index < 0 || !restack(figure->segments, std::size_t(index), step))
            return false;
        figure->invalidateRenderCache();
        return true;
    });
    director.canvasInput().recordMorphEdit();
}

} // namespace

void FigureEditService::bringForward(bool) {
    restackSelection(m_director, Stacking::Forward);
}

void FigureEditService::sendBackward(bool) {
    restackSelection(m_director, Stacking::Backward);
}

void FigureEditService::bringFront(bool) {
    restackSelection(m_director, Stacking::Front);
}

void FigureEditService::sendBack(bool) {
    restackSelection(m_director, Stacking::Back);
}
