// A figure's root: moving it to the selected segment, and attaching a
// figure to a segment of another.
#include "core/Hub.h"

#include "core/DirectorWindow.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <QMessageBox>

#include <algorithm>

namespace {

// The one selected figure when it stands free in the current key.
const Figure* freeSoleFigure(const Hub& hub) {
    const SelectionService& selection = hub.selection();
    // With two or more figures selected there is no sole figure, so the root commands are off.
    if (selection.selectedFigureIds.size() != 1)
        return nullptr;
    const Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    // An attachedFigure of -1 means the figure hangs on no other.
    return figure && figure->attachedFigure == -1 ? figure : nullptr;
}

bool askToContinue(const FigureEditService::ConfirmRunner& runner, QWidget* parent,
                   const QString& title, const QString& text) {
    // An installed runner answers in place of the message box, and its result is final.
    if (runner)
        return runner(parent, title, text);
    // Cancel is the default button, so pressing Enter does not confirm, and closing the box counts
    // as a refusal.
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Yes;
}

} // namespace

// Also decides whether toggleTempRoot may set a temporary root. The segment must exist in the free
// figure and must not already be its sole root.
bool FigureEditService::canRootAtSelectedSegment() const {
    const Figure* figure = freeSoleFigure(m_hub);
    const int segmentId = m_hub.selection().selectedSegmentId();
    return figure && figure->segmentIndex(segmentId) >= 0 && !figure->isSoleRoot(segmentId);
}

// Looser than canRootAtSelectedSegment in one case: a figure with a single segment passes although
// that segment is its sole root.
bool FigureEditService::canChangeFigureRoot() const {
    const Figure* figure = freeSoleFigure(m_hub);
    const int segmentId = m_hub.selection().selectedSegmentId();
    if (!figure || figure->segmentIndex(segmentId) < 0)
        return false;
    // A single segment can always turn round on itself.
    return figure->segments.size() == 1 || !figure->isSoleRoot(segmentId);
}

// An empty runner brings the message box back.
void FigureEditService::setConfirmRunner(ConfirmRunner runner) {
    m_confirmRunner = std::move(runner);
}

// Needs the Move or IK tool and a free figure, and asks first, so a refusal leaves the figure and
// the undo state untouched.
void FigureEditService::changeFigureRoot(bool) {
    const int tool = m_hub.tools().activeTool;
    if ((tool != ToolId::Move && tool != ToolId::IK) || !canChangeFigureRoot())
        return;
    if (!askToContinue(m_confirmRunner, m_hub.mainWindow.data(), tr("Change Root"),
                       tr("Changing the figure's root renumbers its segment IDs. Figure effects "
                          "stay with this figure. If this figure is tweened on other keyframes, "
                          "the tween may no longer line up afterward.\n\nContinue?")))
        return;
    // The key and figure are looked up only after the answer, since the message box runs its own
    // event loop and pointers taken before it might no longer hold.
    const int current = m_hub.playback().currentKey;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, current);
    SelectionService& selection = m_hub.selection();
    Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    if (!figure)
        return;
    Undo& undo = *Undo::instance();
    // The edit has to open before the figure is replaced, so that it starts from the old state. An
    // edit already pending is left to run on.
    if (!m_hub.noUndo && !undo.isPending())
        undo.beginFrameEdit(*key, current, m_hub.currentLayer);
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    *figure = shapes.changeFigureRoot(*figure, selection.selectedSegmentId(), false);
    // Read from the replaced figure, as the assignment above overwrote the whole object.
    const int figureId = figure->id;
    m_hub.buildFigure(*key, m_hub.currentLayer, figureId, false);
    // The segment ids are renumbered, so the figure is picked afresh instead of keeping a segment
    // id from the old numbering.
    selection.pickFigure(figureId);
    m_hub.updateThumbnail(current);
    // Commits only a frame edit. With undo off and nothing pending this is skipped.
    if (undo.pendingKind() == FrameEditUndo)
        undo.commitFrameEdit(*key);
    m_hub.updateProperties();
    m_hub.updateTopBar();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified(keyContentChange(m_hub.currentLayer, current));
}

// Hangs a figure of the current key on a segment of another and returns true only if the link took
// hold. No undo step is recorded here.
bool FigureEditService::attachFigureToSegment(int figureId, int targetFigureId,
                                              int targetSegmentId) {
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(figureId) : nullptr;
    if (!figure || targetFigureId == -1 || figureId == targetFigureId)
        return false;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    // A cycle is refused before anything changes: the figure keeps the
    // attachment it had.
    const std::vector<int> below = Utilities::attachedFigureIds(*key, figureId);
    if (std::find(below.begin(), below.end(), targetFigureId) != below.end()) {
        m_hub.showTransientStatus(tr("This figure is already attached to the target figure."),
                                  4000);
        return false;
    }
    // The old link is dropped before the new one is made, so the figure never has two.
    Utilities::detachFigure(*figure);
    shapes.attachFigure(*figure, targetFigureId, targetSegmentId);
    shapes.updateAttachmentsInFrame(*key, true, false);
    m_hub.buildFigure(*key, m_hub.currentLayer, figureId, false);
    // The figure is looked up again after the frame-wide update, and its link is read back instead
    // of being assumed.
    const Figure* attached = key->findFigure(figureId);
    return attached && attached->attachedFigure == targetFigureId;
}
