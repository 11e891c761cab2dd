/*
 * Switches tools, keeps their actions and the option row in step, and runs the temporary pan of a
 * held key. The tool slots lead to switchTool, which sets the check marks, then the active tool in
 * Hub, then the status text and the option row. A temporary pan passes through the same pan slot
 * but remembers the tool before it, and its end brings that tool back unless the press was a mere
 * tap.
 */
#include "app/MainWindow.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "core/ToolIds.h"
#include "core/ToolService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "panels/StatusBar.h"
#include "panels/TopBar.h"

#include <QAction>
#include <QApplication>
#include <QSignalBlocker>

namespace {

QAction* findAction(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

} // namespace

// ---- Tool switching -----------------------------------------------------------------------------

void MainWindow::switchTool(int toolId) {
    // Exclusivity is kept here rather than by an action group, so a tool that
    // refuses can leave the previous tool checked.
    const char* own = toolActionId(toolId);
    // The ids are compared as pointers, not as text, so toolActionId has to return the very
    // pointer held in toolActionIds. setChecked does not emit triggered, so no tool slot connected
    // to that signal runs again from here.
    for (const char* id : toolActionIds) {
        if (QAction* action = findAction(id))
            action->setChecked(id == own);
    }
    if (m_topBar)
        m_topBar->closeColorPopups();
    Hub::instance()->tools().setActiveTool(toolId);
    m_statusBar->updateInfoText();
    switchTopBarTo(toolId);
}

// The slots ignore the checked state, so pressing the current tool again selects it anew instead
// of leaving no tool checked.
void MainWindow::moveToolPressed(bool) {
    switchTool(ToolId::Move);
}
void MainWindow::editToolPressed(bool) {
    switchTool(ToolId::Edit);
}
void MainWindow::lineToolPressed(bool) {
    switchTool(ToolId::Line);
}
void MainWindow::circleToolPressed(bool) {
    switchTool(ToolId::Circle);
}
void MainWindow::drawToolPressed(bool) {
    switchTool(ToolId::Draw);
}
void MainWindow::fillToolPressed(bool) {
    switchTool(ToolId::Fill);
}
void MainWindow::textToolPressed(bool) {
    switchTool(ToolId::Text);
}
void MainWindow::ikToolPressed(bool) {
    switchTool(ToolId::IK);
}
void MainWindow::tweenToolPressed(bool) {
    switchTool(ToolId::Tween);
}
void MainWindow::bucketToolPressed(bool) {
    switchTool(ToolId::Bucket);
}
void MainWindow::eraserToolPressed(bool) {
    switchTool(ToolId::Eraser);
}
void MainWindow::blobToolPressed(bool) {
    switchTool(ToolId::Blob);
}
void MainWindow::sculptToolPressed(bool) {
    switchTool(ToolId::Sculpt);
}
void MainWindow::shapeToolPressed(bool) {
    switchTool(ToolId::Shape);
}
void MainWindow::pencilToolPressed(bool) {
    switchTool(ToolId::Pencil);
}
void MainWindow::penToolPressed(bool) {
    switchTool(ToolId::Pen);
}
void MainWindow::widthToolPressed(bool) {
    switchTool(ToolId::Width);
}

void MainWindow::cameraToolPressed(bool) {
    if (m_workspaceMode == 2)
        return;
    switchTool(ToolId::Camera);
}

void MainWindow::panToolPressed(bool) {
    // Chosen by its button or shortcut, the pan tool ends a held pan for good.
    if (!m_temporaryPanSwitching)
        clearTemporaryPanState();
    switchTool(ToolId::Pan);
}

void MainWindow::handlesToolPressed(bool) {
    // Clip handles belong to workspace mode 2; elsewhere the press triggers the move action
    // instead.
    if (m_workspaceMode != 2) {
        if (QAction* move = findAction("move_tool"))
            move->activate(QAction::Trigger);
        return;
    }
    switchTool(ToolId::ClipHandles);
}

void MainWindow::bindToolPressed(bool) {
    Hub* hub = Hub::instance();
    // With the bind tool already active, pickRigTarget is not called and the tool is simply
    // selected again.
    if (hub->tools().activeTool == ToolId::Bind || hub->selection().pickRigTarget()) {
        switchTool(ToolId::Bind);
        return;
    }
    hub->warnBoneToolSegment();
    // Undo the toggle of the click; the previous tool stays.
    if (QAction* bone = findAction("bind_tool")) {
        // Blocked so that putting the check mark back emits no toggled signal.
        const QSignalBlocker blocker(bone);
        bone->setChecked(hub->tools().activeTool == ToolId::Bind);
    }
}

void MainWindow::toggleDrawEraserShortcut(bool) {
    if (QAction* eraser = findAction("eraser_tool"))
        eraser->activate(QAction::Trigger);
}

void MainWindow::syncDrawingToolAvailability() {
    const Hub* hub = Hub::instance();
    // Drawing tools are off only in the character workspace while no part is chosen, which a
    // negative activeCharacterPart stands for.
    const bool enabled =
        !(hub->characterCommands().characterWorkspaceActive && hub->activeCharacterPart < 0);
    bool drawingToolChecked = false;
    for (int toolId = 0; toolId < int(toolActionIds.size()); ++toolId) {
        // The tool id doubles as the index into toolActionIds, so the table must stay in id order.
        QAction* action =
            isDrawingToolId(toolId) ? findAction(toolActionIds[std::size_t(toolId)]) : nullptr;
        if (!action)
            continue;
        action->setEnabled(enabled);
        drawingToolChecked = drawingToolChecked || action->isChecked();
    }
    // Disabling an action does not uncheck it, so a checked drawing tool would stay active; the
    // move tool takes over instead.
    if (!enabled && drawingToolChecked) {
        if (QAction* move = findAction("move_tool"))
            move->activate(QAction::Trigger);
    }
}

// ---- Tool option row -------------------------------------------------------------------------

void MainWindow::switchTopBarTo(int toolId) {
    Hub* hub = Hub::instance();
    // Tools without an option page, and ids outside 0 to Bind, get the idle row. A tool numbered
    // after Bind would never reach its case below until this bound is raised.
    if (toolId == ToolId::Text || toolId == ToolId::Camera || toolId == ToolId::Pan ||
        toolId == ToolId::Tween || toolId < 0 || toolId > ToolId::Bind) {
        switchTopBarToIdle();
        return;
    }
    if (!m_topBar) {
        hub->updateTopBar();
        return;
    }
    // Each way out from here on must call endBatchUpdate, or the batch stays open.
    m_topBar->beginBatchUpdate();
    // In workspace mode 1 hiding comes after the update, so no option page is left showing.
    if (m_workspaceMode == 1) {
        hub->updateTopBar();
        m_topBar->hideAllToolOptions();
        m_topBar->endBatchUpdate();
        return;
    }
    m_topBar->hideAllToolOptions();
    switch (toolId) {
    case ToolId::Edit:
        m_topBar->showEditOptions();
        break;
    case ToolId::Line:
        m_topBar->showSegmentShapeOptions(false, true, false);
        break;
    case ToolId::Circle:
        m_topBar->showSegmentShapeOptions(true, true, false);
        break;
    case ToolId::Draw:
        m_topBar->showDrawOptions();
        break;
    case ToolId::Fill:
        m_topBar->showPolyfillOptions();
        break;
    case ToolId::IK:
        m_topBar->showIkOptions();
        break;
    case ToolId::Bucket:
        m_topBar->showBucketOptions();
        break;
    case ToolId::Eraser:
        m_topBar->showEraserOptions();
        break;
    case ToolId::Blob:
        m_topBar->showBlobOptions();
        break;
    case ToolId::Sculpt:
        m_topBar->showSculptOptions();
        break;
    case ToolId::Shape:
        m_topBar->showSegmentShapeOptions(true, false, true);
        break;
    case ToolId::Pencil:
        m_topBar->showPencilOptions();
        break;
    case ToolId::Pen:
        m_topBar->showPenOptions();
        break;
    case ToolId::ClipHandles:
        m_topBar->showHandlesOptions();
        break;
    case ToolId::Width:
        m_topBar->showWidthOptions();
        break;
    case ToolId::Bind:
        m_topBar->showBindOptions();
        break;
    default: // the move tool has no page of its own
        break;
    }
    hub->updateTopBar();
    m_topBar->endBatchUpdate();
}

void MainWindow::switchTopBarToActiveTool() {
    if (m_workspaceMode == 1) {
        switchTopBarToIdle();
        return;
    }
    switchTopBarTo(Hub::instance()->tools().activeTool);
}

void MainWindow::switchTopBarToIdle() {
    Hub* hub = Hub::instance();
    if (!m_topBar) {
        hub->updateTopBar();
        return;
    }
    m_topBar->beginBatchUpdate();
    hub->updateTopBar();
    m_topBar->hideAllToolOptions();
    m_topBar->endBatchUpdate();
}

// ---- Temporary pan -----------------------------------------------------------------------------

bool MainWindow::isPanToolKey(int key, Qt::KeyboardModifiers modifiers) {
    const QAction* pan = findAction("pan_tool");
    if (!pan)
        return false;
    // Other modifier flags, such as the keypad one, are masked out before comparing, while Shift,
    // Ctrl, Alt and Meta must match exactly. If the shortcut is Space, Shift+Space does not match.
    const QKeyCombination pressed(
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
        Qt::Key(key));
    for (const QKeySequence& shortcut : pan->shortcuts()) {
        // Only single-step shortcuts can be held down; a sequence such as Ctrl+K, Space never
        // matches.
        if (shortcut.count() == 1 && shortcut[0] == pressed)
            return true;
    }
    return false;
}

bool MainWindow::temporaryPanHeldLong() const {
    // A held pan key counts as a deliberate pan after this long.
    constexpr qint64 holdMs = 250;
    // A start of -1 means no pan is running. For a press at 1000 ms, a release at 1249 is still a
    // tap and one at 1250 counts as held.
    return m_temporaryPanStartMs >= 0 && m_clock() - m_temporaryPanStartMs >= holdMs;
}

void MainWindow::clearTemporaryPanState() {
    m_temporaryPanActive = false;
    m_temporaryPanSwitching = false;
    m_temporaryPanUsed = false;
    m_temporaryPanReleasePending = false;
    m_temporaryPanKey = 0;
    m_temporaryPanStartMs = -1;
}

void MainWindow::beginTemporaryPan(int key) {
    m_temporaryPanKey = key;
    // A repeated start while the pan is active only updates the key. Going on would record the pan
    // tool as the previous tool and lose the one to return to.
    if (m_temporaryPanActive)
        return;
    m_temporaryPanActive = true;
    m_temporaryPanUsed = false;
    m_temporaryPanReleasePending = false;
    m_temporaryPanPreviousTool = Hub::instance()->tools().activeTool;
    m_temporaryPanStartMs = m_clock();
    // The flag keeps panToolPressed from clearing the state just set up, and is needed only during
    // that call.
    m_temporaryPanSwitching = true;
    panToolPressed(false);
    m_temporaryPanSwitching = false;
}

void MainWindow::endTemporaryPan() {
    if (!m_temporaryPanActive && !m_temporaryPanReleasePending)
        return;
    // While a mouse button or a pen pan is still down the tool must not change under the drag, so
    // the release is only noted and finishTemporaryTool completes it.
    if (QApplication::mouseButtons() != Qt::NoButton || (m_viewer && m_viewer->penPanActive)) {
        m_temporaryPanReleasePending = true;
        return;
    }
    // Worked out before the state is cleared, since clearing resets all three values it reads. A
    // deferred release, a pan actually used or a long hold each bring the previous tool back.
    const bool restore =
        m_temporaryPanReleasePending || m_temporaryPanUsed || temporaryPanHeldLong();
    const int previous = m_temporaryPanPreviousTool;
    clearTemporaryPanState();
    // A tap leaves the pan tool chosen, as its shortcut would.
    if (!restore || previous == ToolId::Pan)
        return;
    const char* id = toolActionId(previous);
    if (previous <= ToolId::Move || !id) {
        moveToolPressed(false);
        return;
    }
    if (QAction* action = findAction(id))
        action->activate(QAction::Trigger);
}

// Forgets the temporary pan without restoring the previous tool, so the current tool stays.
void MainWindow::cancelTemporaryPan() {
    clearTemporaryPanState();
}

// Even a press shorter than the hold limit returns to the previous tool once the pan has been
// used.
void MainWindow::noteTemporaryToolUsed() {
    if (m_temporaryPanActive)
        m_temporaryPanUsed = true;
}

// Meant for the end of a drag: it acts only after a deferred release, and endTemporaryPan defers
// again if a button is still down.
void MainWindow::finishTemporaryTool() {
    if (m_temporaryPanReleasePending)
        endTemporaryPan();
}
