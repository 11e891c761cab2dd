/*
 * Parks handle lists for a scope; clear() resets members a move merely copies.
 */
#include "render/CanvasHandleLists.h"

#include <utility>

HandleListStash::HandleListStash(CanvasHandleLists& lists)
    : m_lists(lists)
    , m_saved(std::move(lists)) {
    m_lists.clear();
}

HandleListStash::~HandleListStash() {
    m_lists = std::move(m_saved);
}
