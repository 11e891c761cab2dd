/*
 * Switches the main window between Animation (mode 0), Stop Motion (1) and Character (2), and sets
 * which panels, bars and commands each one offers. A segment click reaches setWorkspaceMode, which
 * leaves the old mode, moves the single viewer pane into the host of the new one, and saves the
 * mode if it changed. Capture widgets are built the first time Stop Motion is opened. Panels
 * hidden for Stop Motion are remembered in flags so that they can come back. buildWorkspacePages
 * has to run first; until then a mode is only noted.
 */
#include "app/MainWindow.h"

#include "app/ClipEditActions.h"
#include "app/TitleBar.h"
#include "audio/AudioInput.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "library/AudioLibrary.h"
#include "morphs/MorphsPanel.h"
#include "panels/Controls.h"
#include "panels/KeyframeCaddyPanel.h"
#include "panels/Properties.h"
#include "panels/StatusBar.h"
#include "panels/Toolbar.h"
#include "project/ProjectFileService.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"
#include "stopmotion/panel/StopMotionController.h"
#include "stopmotion/paths/MotionPathWindow.h"
#include "widgets/SegmentedToggle.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>

namespace {

const QString workspaceKey = QStringLiteral("workspace/mode");
// Segment order differs from mode order: Animation, Character, Stop Motion.
constexpr int modeOfSegment[] = {0, 2, 1};
// Swapping 1 and 2 is its own inverse, so both tables hold the same numbers: segment 1 gives mode
// 2, and mode 2 gives segment 1. A new mode needs an entry in both, and wider clamps where they
// are read.
constexpr int segmentOfMode[] = {0, 2, 1};

const char* const stopMotionActions[] = {"stopmotion_high_quality", "stopmotion_focus",
                                         "stopmotion_pick_focus", "stopmotion_flip_h",
                                         "stopmotion_difference"};
// Scene-structure commands that make no sense on a character's parts or
// inside a clip being edited.
const char* const sceneOnlyActions[] = {"layer0",
                                        "layer1",
                                        "layer2",
                                        "move_to_layer1",
                                        "move_to_layer2",
                                        "move_to_layer3",
                                        "create_group",
                                        "frame_range_movie_clip",
                                        "all_frame_movie_clip"};

QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// Hides as well as disables, for commands that have no place in the current workspace;
// enableAction leaves a command visible but grey.
void setAvailable(const char* id, bool on) {
    if (QAction* command = action(id)) {
        command->setVisible(on);
        command->setEnabled(on);
    }
}

void enableAction(const char* id, bool on) {
    if (QAction* command = action(id))
        command->setEnabled(on);
}

} // namespace

void MainWindow::buildWorkspacePages() {
    // The stack must already hold its page 1, which gets its layout here. The viewer host takes
    // all the stretch, so the capture panel added later keeps to its own width.
    QWidget* stopMotionPage = m_workspaceStack->widget(1);
    auto* pageLayout = new QHBoxLayout(stopMotionPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    m_stopMotionViewerHost = new QWidget(stopMotionPage);
    m_stopMotionViewerHost->setObjectName(QStringLiteral("StopMotionViewerHost"));
    auto* hostLayout = new QVBoxLayout(m_stopMotionViewerHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    pageLayout->addWidget(m_stopMotionViewerHost, 1);
    // The capture panel and its bar wait for the workspace's first opening.
    m_controlsStack->addWidget(new QWidget(m_controlsStack));

    m_workspaceSwitch = new SegmentedToggle(this);
    m_workspaceSwitch->setObjectName(QStringLiteral("WorkspaceSwitch"));
    m_workspaceSwitch->setSegmentCount(3);
    m_workspaceSwitch->setSegmentText(0, tr("Animation"));
    m_workspaceSwitch->setSegmentText(1, tr("Character"));
    m_workspaceSwitch->setSegmentText(2, tr("Stop Motion"));
    m_workspaceSwitch->setEqualSegmentWidths(true);
    m_workspaceSwitch->setToolTip(tr("Switch workspace layout"));
    // Reached with Tab only, so a click on the switch doesn't take the keyboard focus.
    m_workspaceSwitch->setFocusPolicy(Qt::TabFocus);
    connect(m_workspaceSwitch, &SegmentedToggle::currentIndexChanged, this,
            [this](int segment) { setWorkspaceMode(modeOfSegment[std::clamp(segment, 0, 2)]); });
    connect(m_workspaceSwitch, &SegmentedToggle::clicked, this, [this] {
        // Waits until the click has been fully handled, with any workspace change it causes, and
        // then gives the keyboard back to the canvas. This also happens on a click that changes no
        // segment.
        QTimer::singleShot(0, this, [this] {
            if (m_viewer)
                m_viewer->setFocus();
        });
    });
    // The switch leads the title bar's right cluster, before the Export pill.
    m_rightCluster->addClusterWidget(m_workspaceSwitch, 0);
    // These states match Animation, the workspace whose pages are in front before any switch.
    enableAction("motion_path_panel_toggle", true);
    for (const char* id : stopMotionActions)
        enableAction(id, false);
}

// Runs on each switch to Stop Motion, but the controller pointer makes every call after the first
// return at once.
void MainWindow::ensureStopMotionPage() {
    if (m_captureController)
        return;
    QWidget* stopMotionPage = m_workspaceStack->widget(1);
    m_captureController = new StopMotionController(stopMotionPage);
    m_captureController->setMinimumWidth(300);
    m_captureController->setMaximumWidth(340);
    // The timing paths show over the camera while their page is in front.
    connect(m_captureController, &StopMotionController::controlsTabChanged, this,
            &MainWindow::syncPathsOverlay);
    connect(m_captureController, &StopMotionController::captureSoundWanted, this,
            &MainWindow::showCaptureSoundLibrary);
    stopMotionPage->layout()->addWidget(m_captureController);

    QWidget* placeholder = m_controlsStack->widget(1);
    m_stopMotionControls = new StopMotionControls(m_controlsStack);
    // The real bar goes in at index 1 before the placeholder leaves, which pushes the placeholder
    // to index 2. Index 1 therefore stays the Stop Motion bar that setWorkspaceMode selects.
    // removeWidget doesn't delete, hence the explicit delete.
    m_controlsStack->insertWidget(1, m_stopMotionControls);
    m_controlsStack->removeWidget(placeholder);
    delete placeholder;
}

void MainWindow::showCaptureSoundLibrary() {
    // The dialog is made once and shown again later, so its connection is made only once too.
    if (!m_captureSoundLibrary) {
        m_captureSoundLibrary = new AudioLibrary(createDefaultAudioInput, this);
        connect(m_captureSoundLibrary, &AudioLibrary::useSound, this, [this](const QString& path) {
            // A sound the panel takes ends the dialog; a refused one leaves it open.
            if (m_captureController->soundChanged(path))
                m_captureSoundLibrary->accept();
        });
    }
    m_captureSoundLibrary->show();
}

// There is one viewer pane for both pages; it is moved between the hosts, never copied. The host
// must have a QVBoxLayout, because the cast below doesn't check.
void MainWindow::placeViewerPane(QWidget* host) {
    if (!host || !m_viewerPane)
        return;
    m_viewerPane->setParent(host);
    auto* layout = static_cast<QVBoxLayout*>(host->layout());
    // When the pane is already in this host, adding it again would give the layout a second entry
    // for it.
    if (layout->indexOf(m_viewerPane) < 0)
        layout->addWidget(m_viewerPane, 1);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    m_viewerPane->show();
}

void MainWindow::fitControlsStackHeight() {
    QWidget* page = m_controlsStack ? m_controlsStack->currentWidget() : nullptr;
    if (!page)
        return;
    // A page's own minimum height wins over its size hint. With a minimum of 0 and a hint of 48
    // the stack becomes 48 high; a hint of -1, as from a widget with no layout, leaves the height
    // as it was.
    const int height =
        page->minimumHeight() > 0 ? page->minimumHeight() : page->sizeHint().height();
    if (height > 0)
        m_controlsStack->setFixedHeight(height);
}

// Brings back only what the switch to Stop Motion hid, not panels the user had closed before. All
// three flags are cleared in any case, so with motionPaths false the path panel stays closed and a
// later return to Animation won't reopen it.
void MainWindow::reshowPanelsHiddenByStopMotion(bool motionPaths) {
    if (m_framePickerHiddenByStopMotion)
        setFramePickerVisible(true);
    if (m_morphsHiddenByStopMotion)
        setMorphsPanelVisible(true);
    m_framePickerHiddenByStopMotion = false;
    m_morphsHiddenByStopMotion = false;
    if (m_motionPathsHiddenByStopMotion && motionPaths)
        setMotionPathPanelVisible(true);
    m_motionPathsHiddenByStopMotion = false;
}

// The overlay follows the path panel: in Animation its own window must be visible, in Stop Motion
// the first page of the capture panel must be in front. In Character it is always off.
void MainWindow::syncPathsOverlay() {
    // The capture panel holds the path panel on its first page.
    const bool shown =
        (m_workspaceMode == 0 && m_motionPathWindow && m_motionPathWindow->isVisible()) ||
        (m_workspaceMode == 1 && m_captureController &&
         m_captureController->currentPageIndex() == 0);
    // Only a change of the overlay repaints the canvas: the workspace restored
    // at start would otherwise draw the whole scene a second time.
    StopMotionHost* host = StopMotionHost::instance();
    if (host->pathsOverlayVisible == shown)
        return;
    host->setPathsOverlayVisible(shown);
    if (m_viewer)
        m_viewer->update();
}

// The order matters here: the old mode is left while m_workspaceMode still holds it, then the
// shared controls are set, then the pages and panels, and last the overlay, the setting and the
// layout. Calling it with the current mode is allowed and sets the controls again without saving
// or entering Character a second time.
void MainWindow::setWorkspaceMode(int mode) {
    if (!m_workspaceStack || !m_animationViewerHost || !m_stopMotionViewerHost) {
        m_workspaceMode = mode;
        return;
    }
    Hub* hub = Hub::instance();
    StopMotionSession* session = StopMotionSession::instance();
    // Has to be worked out before m_workspaceMode is overwritten below; the height handoff needs
    // the old mode too.
    const bool changed = mode != m_workspaceMode;
    if (mode == 1)
        ensureStopMotionPage();
    handOffTimelineHeight(m_workspaceMode, mode);
    // The Character workspace is left before the new one is built, so its tools and commands are
    // restored before Stop Motion sets its own.
    if (m_workspaceMode == 2 && mode != 2) {
        hub->characterCommands().leaveCharacterWorkspace();
        setCharacterWorkspaceActions(false);
    }
    m_workspaceMode = mode;
    {
        // Setting the index would otherwise emit currentIndexChanged and call this method again
        // from within itself.
        const QSignalBlocker blocker(m_workspaceSwitch);
        m_workspaceSwitch->setCurrentIndex(segmentOfMode[std::clamp(mode, 0, 2)]);
    }
    m_controlsStack->setCurrentIndex(mode == 1 ? 1 : 0);
    // The stack has a fixed height, so it must be fitted again each time its page changes.
    fitControlsStackHeight();
    for (const char* id : stopMotionActions)
        enableAction(id, mode == 1);
    enableAction("motion_path_panel_toggle", mode == 0);

    if (mode == 1) {
        setCharacterColumnShown(false);
        placeViewerPane(m_stopMotionViewerHost);
        m_workspaceStack->setCurrentIndex(1);
        m_toolsBar->hide();
        switchTopBarToIdle();
        // Hidden for the workspace only: "caddy/visible" and "morphs/visible"
        // keep the user's choice, so quitting here loses nothing.
        if (m_framePicker && m_framePicker->isVisible()) {
            // Set only when the picker was really visible. A second call in this mode finds it
            // hidden and leaves the flag standing, so the picker still comes back on leaving.
            m_framePickerHiddenByStopMotion = true;
            m_framePicker->hide();
        }
        if (m_morphsPanel && m_morphsPanel->isVisible()) {
            m_morphsHiddenByStopMotion = true;
            m_morphsPanel->hide();
        }
        if (m_motionPathWindow && m_motionPathWindow->isVisible()) {
            m_motionPathsHiddenByStopMotion = true;
            setMotionPathPanelVisible(false);
        }
        // The page is already in front when the session is asked, so a refusal has to undo each of
        // the steps above by hand. A step added above needs its counterpart in this branch.
        if (!session->enterWorkspace(this)) {
            // Back to Animation; the stored workspace stays what it was.
            m_workspaceMode = 0;
            {
                const QSignalBlocker blocker(m_workspaceSwitch);
                m_workspaceSwitch->setCurrentIndex(0);
            }
            placeViewerPane(m_animationViewerHost);
            m_workspaceStack->setCurrentIndex(0);
            m_controlsStack->setCurrentIndex(0);
            fitControlsStackHeight();
            for (const char* id : stopMotionActions)
                enableAction(id, false);
            enableAction("motion_path_panel_toggle", true);
            m_toolsBar->show();
            // The window goes back to Animation here, so the path panel may return as well.
            reshowPanelsHiddenByStopMotion(true);
            switchTopBarToActiveTool();
            m_statusBar->updateInfoText();
            syncPathsOverlay();
            applyHidePanels();
            return;
        }
        session->setWorkspaceActive(true);
        session->ensureCaptureFolder();
        // The current layer is set before the camera position is synced to a layer end, and the
        // position is read only after that sync. The playhead and both host fields then take the
        // same frame.
        hub->currentLayer = hub->stopMotion().ensureStopMotionLayer();
        session->syncCameraAtToLayerEnd();
        const int cameraAt = session->cameraAt();
        StopMotionHost* host = StopMotionHost::instance();
        host->cameraAtFrame = cameraAt;
        hub->playback().setFrameSelection({}, false);
        hub->setPlayheadFrame(cameraAt, true, false);
        host->frameNumber = cameraAt;
        hub->frames().updateLayerButtons();
        switchTopBarToIdle();
        m_statusBar->updateInfoText();
    } else {
        session->setWorkspaceActive(false);
        placeViewerPane(m_animationViewerHost);
        m_workspaceStack->setCurrentIndex(0);
        m_toolsBar->show();
        // Character has no path panel, so only a return to Animation may reopen it.
        reshowPanelsHiddenByStopMotion(mode == 0);
        if (mode == 2) {
            setCharacterColumnShown(true);
            enableAction("motion_path_panel_toggle", false);
            if (m_motionPathWindow && m_motionPathWindow->isVisible())
                setMotionPathPanelVisible(false);
            // Entering again would clear the undo history: only on a change.
            if (changed) {
                hub->characterCommands().enterCharacterWorkspace();
                setCharacterWorkspaceActions(true);
            }
        } else {
            setCharacterColumnShown(false);
            enableAction("motion_path_panel_toggle", true);
        }
        hub->updateProperties();
        switchTopBarToActiveTool();
        m_statusBar->updateInfoText();
    }
    syncPathsOverlay();
    if (changed) {
        updateSettingInt(workspaceKey, mode);
        applyTimelineHeight();
        m_viewer->update();
        rebalanceDockSplitter();
        // The second pass runs once the event loop is back in control, when layout changes posted
        // during the switch can have taken effect.
        QTimer::singleShot(0, this, &MainWindow::rebalanceDockSplitter);
    }
    // Comes last because the steps above show panels without asking whether panels are meant to be
    // hidden. The refusal branch ends the same way.
    applyHidePanels();
}

// Called with true on entering Character and false on leaving it; everything here must work in
// both directions.
void MainWindow::setCharacterWorkspaceActions(bool on) {
    m_toolsBar->setCameraToolVisible(!on);
    m_toolsBar->setHandlesToolVisible(on);
    const int tool = Hub::instance()->tools().activeTool;
    // The tool in use may be the one that has just been hidden: Camera on entering, ClipHandles on
    // leaving. The move tool, present in both, takes over.
    if ((on && tool == ToolId::Camera) || (!on && tool == ToolId::ClipHandles))
        action("move_tool")->trigger();
    for (const char* id : sceneOnlyActions)
        setAvailable(id, !on);
    // Offered in both directions, so it isn't in the list above.
    setAvailable("new_blank_clip", true);
    // Sounds belong to the scene, neither to a character's parts nor to a clip.
    if (m_properties)
        m_properties->setSoundTabAvailable(!on && !Hub::instance()->clips().clipEditActive);
    syncDrawingToolAvailability();
}

// Leaving a clip doesn't always bring the scene commands back: with editing false but the
// Character workspace active, scene is still false and they stay hidden.
void setClipEditActions(bool editing) {
    // Grouping still works inside a clip; the layer commands stay off in
    // the Character workspace, whose parts are clips too.
    const bool scene = !editing && !Hub::instance()->characterCommands().characterWorkspaceActive;
    setAvailable("camera_tool", scene);
    for (const char* id : sceneOnlyActions)
        if (std::strcmp(id, "create_group") != 0)
            setAvailable(id, scene);
    setAvailable("new_blank_clip", true);
}

void MainWindow::restoreWorkspaceOnce() {
    if (m_workspaceRestored)
        return;
    m_workspaceRestored = true;
    // Without a stop motion layer the project opens in Animation whatever was stored. The setting
    // is written here as well, since setWorkspaceMode saves only when the mode changes.
    if (!projectHasStopMotionLayer()) {
        setWorkspaceMode(0);
        updateSettingInt(workspaceKey, 0);
        return;
    }
    const int stored = getSettingInt(workspaceKey);
    const QString path = Hub::instance()->projectFiles().getProjectPath();
    // A stored Stop Motion is not reopened for a project that has no saved file; the mode and the
    // setting both stay as they are.
    if (stored == 1 && (path.isEmpty() || path == QLatin1String("Untitled")))
        return;
    // Any value other than 1 or 2 opens Animation, so a stored 7 ends up as 0.
    setWorkspaceMode(stored == 1 || stored == 2 ? stored : 0);
}
