/*
 * Compares undo revisions: one equal to m_revision means nothing came between two steps, and one
 * changed by apply() means there is a new entry to fold.
 */
#include "panels/ColorDragRecorder.h"

#include "core/Undo.h"

void ColorDragRecorder::step(bool dragging, const std::function<void()>& apply,
                             const std::function<bool()>& fold) {
    Undo& undo = *Undo::instance();
    const bool continuing = m_open && undo.revision() == m_revision;
    const std::uint64_t before = undo.revision();
    apply();
    if (continuing && undo.revision() != before)
        fold ? fold() : undo.foldTopFramesEdit();
    // A step with dragging false closes the chain, so the next one keeps its own undo entry.
    m_open = dragging;
    m_revision = undo.revision();
}
