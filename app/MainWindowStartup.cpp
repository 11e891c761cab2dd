/*
 * Brings the window to its first scene through the startup dialog, and later replaces that scene
 * on request. Both paths end in Director's resetScene or in opening a project; the startup path
 * then sets the timeline mode, the splitter height and the workspace, in that order.
 */
#include "app/MainWindow.h"

#include "app/ModalDialogs.h"
#include "app/ScenePresets.h"
#include "app/StartupPopup.h"
#include "core/Director.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "project/ProjectFileService.h"

void MainWindow::runStartupPopup() {
    m_startupFlowRan = true;
    if (!m_showStartupDialog) {
        applyTimelineHeight();
        restoreWorkspaceOnce();
        return;
    }
    Director* hub = Director::instance();
    StartupPopup popup(this);
    // A false return means classic was refused, so the popup is put back to advanced without
    // signalling again.
    connect(&popup, &StartupPopup::timelineModeChanged, this, [this, &popup](bool advanced) {
        if (!setAdvancedTimeline(advanced, true))
            popup.setTimelineModeSilently(true);
    });
    const int result = runModalDialog(popup);
    // Quitting while the dialog was open (an update installing, say) leaves
    // the window as it is.
    if (isApplicationQuitting())
        return;
    // A fresh scene skips the classic timeline check, while an opened project may hold content
    // that classic refuses.
    if (result == 1) {
        hub->resetScene(popup.sceneWidth, popup.sceneHeight);
        if (!setAdvancedTimeline(popup.isAdvancedMode(), false))
            popup.setTimelineModeSilently(true);
    } else if (result == 2) {
        hub->projectFiles().openProject(popup.projectPath);
        if (!setAdvancedTimeline(popup.isAdvancedMode(), true))
            popup.setTimelineModeSilently(true);
    }
    applyTimelineHeight();
    restoreWorkspaceOnce();
}

void MainWindow::newScene() {
    Director* hub = Director::instance();
    if (hub->playback().playing)
        hub->playback().stopPlaying();
    // An unmodified scene goes straight to the preset dialog.
    if (hub->modified &&
        !askSaveBeforeLeaving(tr("You have unsaved work.\nSave before creating a new scene?\n")))
        return;
    NewScenePresetDialog dialog(this);
    if (runModalDialog(dialog) != QDialog::Accepted)
        return;
    // A new scene without a stop-motion layer also leaves the Stop Motion workspace.
    hub->resetScene(dialog.sceneWidth, dialog.sceneHeight);
}
