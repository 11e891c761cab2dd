/*
 * Empties the lists while the stash lives, then moves the saved ones back.
 */
#include "canvas/CanvasHandleLists.h"

#include <utility>

ViewerHitListStash::ViewerHitListStash(CanvasHandleLists& lists)
    : m_lists(lists)
    , m_saved(std::move(lists)) {
    m_lists.clear();
}

ViewerHitListStash::~ViewerHitListStash() {
    m_lists = std::move(m_saved);
}
