/*
 * Keeps the stroke transform box and the session for drawing connected strokes in step with the
 * document. The box is reset when its figure, segment or stroke cannot be found, and whenever the
 * session is ended. Listeners are told when a session starts from the top bar and when an active
 * one ends.
 */
#include "core/Director.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/PlaybackService.h"

void CanvasInputService::clearDrawingStrokeEditAnchor() {
    strokeBox = StrokeTransformBox();
}

void CanvasInputService::updateDrawingStrokeEditAnchor(bool) {
    StrokeTransformBox& anchor = strokeBox;
    if (!anchor.active)
        return;
    // The anchor follows its stroke; one that no longer exists is dropped.
    const Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    const Figure* figure = key ? key->findFigure(anchor.figureId) : nullptr;
    const int segment = figure ? figure->segmentIndex(anchor.segmentId) : -1;
    // A non-negative segment index implies a figure was found, so the later tests may dereference
    // it.
    if (segment < 0 || anchor.strokeIndex < 0 ||
        anchor.strokeIndex >= int(figure->segments[std::size_t(segment)].drawingStrokes.size())) {
        clearDrawingStrokeEditAnchor();
        return;
    }
}

bool CanvasInputService::endMultiStrokeBuildSession() {
    // Taken before the reset, which would lose the answer that decides the signal and the return
    // value.
    const bool wasActive = multiStrokeSession.isActive();
    multiStrokeSession = MultiStrokeBuildSession();
    clearDrawingStrokeEditAnchor();
    if (wasActive)
        emit m_director.multiStrokeBuildSessionChanged();
    return wasActive;
}

void CanvasInputService::topBarDrawTogetherClicked() {
    // The button is a toggle: a click that ended a session must not start another.
    if (endMultiStrokeBuildSession())
        return;
    multiStrokeSession.active = true;
    emit m_director.multiStrokeBuildSessionChanged();
}

QString CanvasInputService::multiStrokeStatusText() const {
    // The most specific state is tested first, because a session with a segment may have a figure
    // id too.
    const MultiStrokeBuildSession& session = multiStrokeSession;
    if (session.segmentId >= 0)
        return tr("Adding strokes to figure %1, segment %2 — press Esc to finish")
            .arg(session.figureId)
            .arg(session.segmentId);
    if (session.figureId >= 0)
        return tr("Combining strokes on figure %1 — press Esc to finish").arg(session.figureId);
    if (session.active)
        return tr("Draw Connected — next strokes share a figure (Esc to finish)");
    return QString();
}
