/*
 * Keeps the option bar in step with the services. Some changes are pushed through the
 * ToolOptionsView methods, which mostly hand them straight to the bar. On a tool-options notice it
 * instead reads the tool, selection and current key itself and works out which figure rows to show
 * and enable, inside a batch update because the setters involved each request a relayout.
 */
#include "panels/TopBarView.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "panels/TopBar.h"
#include "rig/RigService.h"
#include "stopmotion/StopMotionSession.h"

// The bar is both parent and target, so the view is deleted with it and the reference stays valid
// for the view's lifetime.
TopBarView::TopBarView(TopBar& bar)
    : QObject(&bar)
    , m_bar(bar) {
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                // parts is a set of flags, so a notice that combines several changes still gets
                // through as long as the tool-options bit is in it.
                if (change.parts & SceneChange::ToolOptions)
                    showToolState(*Hub::instance());
            });
}

void TopBarView::showToolState(Hub& hub) {
    m_bar.beginBatchUpdate();
    if (hub.tools().activeTool == ToolId::Bind)
        m_bar.setRigFrameLabel(int(hub.rig().rigTargetFrames().size()));
    const bool stopMotion = StopMotionSession::instance()->isWorkspaceActive();
    // With no key at the current position, the figure rows keep their last state.
    if (const Frame* frame = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey))
        showMoveRows(hub, *frame, stopMotion);
    // Comes last so that it also clears whatever was shown above: no tool page stays up in the
    // stop motion workspace.
    if (stopMotion)
        m_bar.hideAllToolOptions();
    m_bar.endBatchUpdate();
}

void TopBarView::showMoveRows(Hub& hub, const Frame& frame, bool stopMotion) {
    const ToolService& tools = hub.tools();
    const int tool = tools.activeTool;
    const bool moveRows = !stopMotion && (tool == ToolId::Move || tool == ToolId::IK);
    // Splitting is offered for the Edit tool as well; the other figure rows are for Move and IK.
    const bool splitRow =
        !stopMotion && (tool == ToolId::Move || tool == ToolId::Edit || tool == ToolId::IK);

    // May be null when no selected figure is in this key, hence the checks below.
    const Figure* figure = hub.firstSelectedFigureIn(frame);
    const bool attachedChild = hub.selection().figureAttachedAtSelectedSegment() >= 0;
    const bool attached = figure && figure->attachedFigure != -1;
    const bool tempRootSet = figure && figure->tempRootSegmentId != -1;
    const bool canTempRoot = hub.figures().canRootAtSelectedSegment();
    const bool canChangeRoot = hub.figures().canChangeFigureRoot();

    m_bar.setMoveDragMode(moveRows, tools.moveDragMode[0], tools.moveDragMode[1],
                          tools.moveDragMode[2]);
    // While the attach workflow runs, attached is passed as false, so the button offers Cancel and
    // not Detach.
    m_bar.setAttachFigureState(moveRows, tools.attachFigureModeActive,
                               attachedChild && !tools.attachFigureModeActive, true);
    m_bar.setJoinFiguresState(moveRows, tools.joinFiguresModeActive, true);
    m_bar.setSplitFigureState(splitRow, hub.selection().canRipOffSelectedSegment());
    // A temporary root that is set can be cleared even if the selected segment could not take one.
    // With tempRootSegmentId 4 and attachedFigure -1 the button is enabled; with attachedFigure 2
    // it is disabled in either case.
    m_bar.setTempRootState(moveRows, tempRootSet,
                           figure && !attached && (tempRootSet || canTempRoot));
    m_bar.setChangeRootState(moveRows, canChangeRoot);
}

void TopBarView::hideAllToolOptions() {
    m_bar.beginBatchUpdate();
    m_bar.hideAllToolOptions();
    m_bar.endBatchUpdate();
}

void TopBarView::setEditSelectionMode(int mode) {
    m_bar.setEditSelectionMode(mode);
}

void TopBarView::setAddBoneChecked(bool on) {
    m_bar.setAddBoneChecked(on);
}

void TopBarView::setBoneChainCurved(bool curved) {
    m_bar.setBoneChainCurved(curved);
}

void TopBarView::setRigToggleIndex(int index) {
    m_bar.setRigToggleIndex(index);
}

void TopBarView::setMeshEdgeLength(double length) {
    m_bar.setMeshEdgeLength(length);
}

void TopBarView::setRigidityPaintState(bool paint, bool flex, double size) {
    m_bar.setRigidityPaintState(paint, flex, size);
}

void TopBarView::setRigFrameLabel(int count) {
    m_bar.setRigFrameLabel(count);
}

void TopBarView::refreshColorSwatches() {
    m_bar.refreshColorSwatches();
}

void TopBarView::setColorButtonSwatch(const GradientData& paint, bool linked) {
    m_bar.setColorButtonSwatch(paint, linked);
}

void TopBarView::showFillPaintSwatch(const FillPaintData& paint, bool linked) {
    m_bar.showFillPaintSwatch(paint, linked);
}

void TopBarView::showStrokeColorSwatch(const QColor& color) {
    m_bar.showStrokeColorSwatch(color);
}
