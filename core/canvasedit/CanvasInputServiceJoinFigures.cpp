// The two-click join and attach modes of the move and IK tools: the first
// click picks a figure by its origin, the second merges it into the figure
// under the pointer (after a question) or hangs it there.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "geometry/UtilitiesJoin.h"

#include <QMessageBox>

namespace {

bool askToJoin() {
    QMessageBox box(QMessageBox::Question, CanvasInputService::tr("Join Figures"),
                    CanvasInputService::tr(
                        "Joining permanently merges these two figures into one and renumbers "
                        "segment IDs. Figure effects on the merged figure move onto the surviving "
                        "figure. If either figure is tweened on other keyframes, the tween may no "
                        "longer line up afterward.\n\nContinue?"),
                    QMessageBox::Yes | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

// Opens a frame edit unless one is pending; true when this call opened it.
bool openFrameEdit(Hub& hub, Frame& key) {
    Undo& undo = *Undo::instance();
    if (hub.noUndo || undo.isPending())
        return false;
    undo.beginFrameEdit(key, hub.playback().currentKey, hub.currentLayer);
    return true;
}

void refreshAfterTwoClick(Hub& hub, Frame& key) {
    hub.updateThumbnail(hub.playback().currentKey);
    Undo::instance()->commitFrameEdit(key);
    hub.redrawCanvasAndTimeline();
    hub.updateProperties();
    hub.updateTopBar();
    hub.markModified(keyContentChange(hub.currentLayer, hub.playback().currentKey));
}

} // namespace

void CanvasInputService::setJoinQuestionRunner(JoinQuestionRunner runner) {
    joinQuestionRunner = std::move(runner);
}

bool CanvasInputService::pressTwoClickMode(QPointF point) {
    ToolService& tools = m_hub.tools();
    const bool attach = tools.attachFigureModeActive;
    if (!attach && !tools.joinFiguresModeActive)
        return false;
    // The drag and release of this press change nothing.
    pressIgnored = true;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return true;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    int& first = attach ? attachFirstFigureId : joinFirstFigureId;
    if (first < 0 || !key->findFigure(first)) {
        first = -1;
        const PickResult pick = shapes.pickFigureOrigin(point);
        m_hub.selection().selectedSegment = -1;
        if (pick.figureId < 0)
            return true;
        first = pick.figureId;
        m_hub.selection().pickPlacedFigure(first);
        m_hub.updateProperties();
        m_hub.updateTopBar();
        return true;
    }
    Undo& undo = *Undo::instance();
    if (attach) {
        const auto [targetFigure, targetSegment] = shapes.pickAttachTarget(point, first);
        if (targetFigure < 0)
            return true;
        const bool opened = openFrameEdit(m_hub, *key);
        if (!m_hub.figures().attachFigureToSegment(first, targetFigure, targetSegment)) {
            if (opened)
                undo.abandonPending(FrameEditUndo);
            return true;
        }
        m_hub.selection().pickPlacedFigure(first);
        tools.attachFigureModeActive = false;
        first = -1;
        refreshAfterTwoClick(m_hub, *key);
        return true;
    }
    if (!canJoinAt(shapes, first, point))
        return true;
    // The question runs a modal loop that may swallow this press's release:
    // the gesture ends here so later presses are not refused.
    const bool yes = joinQuestionRunner ? joinQuestionRunner() : askToJoin();
    endPointerGesture();
    pressIgnored = true;
    if (!yes)
        return true;
    const bool opened = openFrameEdit(m_hub, *key);
    if (!joinFigureAt(shapes, first, point)) {
        if (opened)
            undo.abandonPending(FrameEditUndo);
        return true;
    }
    tools.joinFiguresModeActive = false;
    first = -1;
    const auto& selected = m_hub.selection().selectedFigureIds;
    if (!selected.empty()) {
        const int survivor = selected.front();
        m_hub.buildFigure(*key, m_hub.currentLayer, survivor);
        m_hub.selection().pickPlacedFigure(survivor);
    }
    refreshAfterTwoClick(m_hub, *key);
    return true;
}
