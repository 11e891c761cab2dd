/*
 * Builds the window's actions from the command catalogue and wires them to the window, the editing
 * services and the stop-motion singletons. The id string is the only tie between a catalogue row
 * and its handler: createActions registers each action under its id, and the later steps fetch it
 * again through findAction. Registration therefore has to finish before groups and handlers are
 * set up. Menu and toolbar clicks arrive through triggered, which code changing a check state does
 * not emit. Stop-motion state also flows back the other way, from the camera, host and session
 * signals to the actions' check and enabled states.
 */
#include "app/MainWindow.h"

#include "app/PaintedIcons.h"
#include "canvas/Viewer.h"
#include "core/CommandCatalogue.h"
#include "core/Commands.h"
#include "core/Director.h"
#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "core/UnavailableCommand.h"
#include "core/Undo.h"
#include "core/figures/FigureEditService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/PlaybackService.h"
#include "devices/Canon.h"
#include "panels/Properties.h"
#include "panels/ShortcutStore.h"
#include "project/ProjectFileService.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/DeferredIcon.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QSignalBlocker>

#include <array>
#include <utility>

namespace {

// Looks the action up in the shared registry, so it finds something only after createActions has
// registered that id. Several callers use the result without a test, such as the shape and
// dot-size setup, and so rely on their ids being in the catalogue.
QAction* findAction(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// Builds one action from its row; the caller registers and wires it.
QAction* buildAction(QObject* parent, const CommandEntry& entry) {
    // The parent owns the action and deletes it, so the pointers kept in the registry and in the
    // groups are not owners.
    auto* action = new QAction(parent);
    // Catalogue texts are plain literals translated here at run time. The context must stay
    // "MainWindow", or the lookup misses the translations and the source text is shown.
    if (entry.text)
        action->setText(QCoreApplication::translate("MainWindow", entry.text));
    // A row without an icon leaves the action bare; the shape and dot-size variants are given
    // painted icons in createActionGroups.
    if (entry.icon)
        action->setIcon(deferredIcon(QString::fromLatin1(entry.icon)));
    QList<QKeySequence> shortcuts;
    for (const char* shortcut : entry.shortcuts) {
        // Empty slots in the row are null pointers and are skipped. PortableText reads names such
        // as "Ctrl+S" the same way whatever the user's language.
        if (shortcut)
            shortcuts.append(
                QKeySequence::fromString(QString::fromUtf8(shortcut), QKeySequence::PortableText));
    }
    // The order in the row matters: Qt treats the first sequence as the primary one, which
    // QAction::shortcut() returns. An empty list leaves the action without a key.
    action->setShortcuts(shortcuts);
    // With no tooltip set, Qt derives one from the action's text.
    if (entry.tooltip) {
        switch (entry.tooltipKind) {
        case TooltipKind::Translated:
            action->setToolTip(QCoreApplication::translate("MainWindow", entry.tooltip));
            break;
        // This text is shown exactly as the catalogue has it, in every language.
        case TooltipKind::Plain:
            action->setToolTip(QString::fromUtf8(entry.tooltip));
            break;
        case TooltipKind::Base:
            // The base text is handed to ShortcutStore instead of being set as the tooltip;
            // createActions has the store refresh the tooltips once the shortcuts are loaded.
            ShortcutStore::setTooltipBase(action,
                                          QCoreApplication::translate("MainWindow", entry.tooltip));
            break;
        }
    }
    // Default leaves QAction's own setting in place, which is to repeat while the key is held.
    if (entry.repeat != AutoRepeat::Default)
        action->setAutoRepeat(entry.repeat == AutoRepeat::On);
    // Checkable is set before the check state, which has a meaning only on a checkable action.
    // Nothing is connected to the new action yet, so the starting state runs no handler.
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    action->setEnabled(entry.startsEnabled);
    action->setVisible(entry.startsVisible);
    return action;
}

// The stop-motion timing-path tools by their path tool value, 1 to 6.
constexpr std::array<const char*, 6> pathToolIds{
    "stopmotion_path_bypass", "stopmotion_path_move", "stopmotion_path",
    "stopmotion_path_line",   "stopmotion_path_rect", "stopmotion_path_circle"};

// Checks the one action whose value matches and unchecks the rest. The value is the array index
// plus one, so 3 checks index 2, "stopmotion_path", and 0 matches no entry and clears all six.
// setChecked does not emit triggered, so the path tool handlers are not entered from here.
void syncPathToolActions(int pathTool) {
    for (std::size_t i = 0; i < pathToolIds.size(); ++i) {
        if (QAction* action = findAction(pathToolIds[i]))
            action->setChecked(int(i) + 1 == pathTool);
    }
}

// The path tools live while the camera-paths overlay is shown, bypass first.
void setPathToolActionsEnabled(bool on) {
    // Serves both as a direct call at start-up and as the slot for pathsOverlayVisibleChanged, so
    // it has to bring the actions, the host's tool and the check marks into line by itself.
    for (const char* id : pathToolIds) {
        if (QAction* action = findAction(id))
            action->setEnabled(on);
    }
    StopMotionHost* host = StopMotionHost::instance();
    if (on) {
        // Showing the overlay starts at bypass again, whichever path tool was active before. The
        // check marks are set directly as well, so they are right even if the host already held 1
        // and has no change to report.
        host->setActivePathTool(1);
        syncPathToolActions(1);
    } else {
        // Zero means no path tool: none of the six actions stays checked while the overlay is
        // hidden.
        syncPathToolActions(0);
        host->setActivePathTool(0);
    }
}

} // namespace

// Runs the whole set-up in a fixed order: build and register, group, connect, then let
// ShortcutStore read and adjust the finished actions. The window has to have its viewer and undo
// object by now, because the handlers are connected to them.
void MainWindow::createActions() {
    Commands* commands = Commands::instance();
    QList<QAction*> created;
    for (const CommandEntry& entry : commandCatalogue()) {
        QAction* action = buildAction(this, entry);
        commands->registerAction(action, entry.id, entry.category);
        // An action's shortcut works only when the action belongs to a widget. Adding it to the
        // window makes the key work even if no menu or toolbar shows the command.
        if (entry.added)
            addAction(action);
        created.append(action);
    }
    // Both calls find actions by id, so they come after the loop. The groups set their starting
    // check marks before the handlers are connected.
    createActionGroups();
    bindActionHandlers();

    // The base tooltips are captured before the refresh at the end rewrites them; the other way
    // round, the refreshed text would be taken as the base.
    ShortcutStore::captureTooltipBases(created);
    // The defaults are read while the actions still carry the catalogue's keys. After
    // loadOverrides this would record the user's own keys as the defaults.
    ShortcutStore::setDefaultShortcuts(ShortcutStore::captureShortcuts());
    ShortcutStore::loadOverrides();
    // Comes last so that the tooltips are worked out from the shortcuts in force after the
    // overrides.
    ShortcutStore::refreshActionTooltips(created);
}

// Sets up two sets of mutually exclusive actions, the shape variants and the dot-handle sizes. In
// both, the loop index is the stored value, so the order of the id arrays is part of the meaning.
void MainWindow::createActionGroups() {
    Director* hub = Director::instance();
    // The shape tool's variants: one checked, the tool's icon showing it.
    m_shapeVariants = new QActionGroup(this);
    m_shapeVariants->setExclusive(true);
    // The position is the shapeKind value, 0 to 4: "shape_star" is at index 3, so choosing it
    // stores 3. Reordering the list would give the ids other shapes.
    const char* const shapeIds[] = {"shape_ellipse", "shape_rect", "shape_diamond", "shape_star",
                                    "shape_heart"};
    for (int kind = 0; kind < 5; ++kind) {
        QAction* variant = findAction(shapeIds[kind]);
        variant->setIcon(paintShapeToolIcon(kind, false));
        // The check mark comes from the tool state and not from the catalogue row. It is set
        // before the connect below, and triggered would not fire for it anyway, so start-up does
        // not press the shape tool.
        variant->setChecked(kind == hub->tools().shapeKind);
        m_shapeVariants->addAction(variant);
        // The kind is copied into the handler, since the loop variable is gone by the time the
        // user picks a shape.
        connect(variant, &QAction::triggered, this, [this, kind] {
            // The kind is stored before shapeToolPressed runs, so the tool is entered with the new
            // shape already in place.
            Director::instance()->tools().shapeKind = kind;
            if (QAction* tool = findAction("shape_tool"))
                tool->setIcon(paintShapeToolIcon(kind, true));
            shapeToolPressed(false);
        });
    }
    // Gives the tool button its first icon; from then on the variant handlers keep it in step.
    findAction("shape_tool")->setIcon(paintShapeToolIcon(hub->tools().shapeKind, true));

    // The dot-handle sizes: one checked, the switch's icon showing it.
    m_dotSizes = new QActionGroup(this);
    m_dotSizes->setExclusive(true);
    // The start value comes from the settings, while later picks go through setDotDisplayMode. A
    // stored 1, for instance, checks "dot_handles_half" and paints the switch's icon for mode 1.
    const int dotMode = getSettingInt(QStringLiteral("viewer/dotdisplaymode"));
    const char* const dotIds[] = {"dot_handles_normal", "dot_handles_half", "dot_handles_tiny"};
    for (int mode = 0; mode < 3; ++mode) {
        QAction* size = findAction(dotIds[mode]);
        size->setIcon(paintDotHandlesIcon(mode, false));
        size->setChecked(mode == dotMode);
        m_dotSizes->addAction(size);
        // Only the mode is captured; the display service and the switch are fetched again on each
        // pick. The switch's own check mark, which shows or hides the dots, is left alone.
        connect(size, &QAction::triggered, this, [mode] {
            Director::instance()->display().setDotDisplayMode(mode);
            if (QAction* dots = findAction("show_dot_handles"))
                dots->setIcon(paintDotHandlesIcon(mode, true));
        });
    }
    findAction("show_dot_handles")->setIcon(paintDotHandlesIcon(dotMode, true));
}

// Connects the commands to their receivers, partly here and partly through the bind helpers it
// calls. It is meant to run once per set of actions: a second run would add a second connection,
// and one click would then run a lambda handler twice.
void MainWindow::bindActionHandlers() {
    Director* hub = Director::instance();
    // Takes a member function or a lambda as the slot. The signal carries the new check state,
    // which a slot with a bool parameter receives and a slot without one ignores. An id that is
    // not registered gives a null sender: Qt prints a warning and the command stays unconnected.
    const auto onTrigger = [](const char* id, auto receiver, auto slot) {
        QObject::connect(findAction(id), &QAction::triggered, receiver, slot);
    };

    onTrigger("play", &hub->playback(), &PlaybackService::togglePlay);
    onTrigger("loop", this, &MainWindow::toggleLoop);
    onTrigger("pick_across_layers", this, &MainWindow::togglePickAcrossLayers);
    onTrigger("short_play", &hub->playback(), &PlaybackService::shortPlay);
    onTrigger("play_fifty", this, &MainWindow::playFifty);
    bindStopMotionActions();
    // Where this should jump to is not settled yet: it says so, not nothing.
    onTrigger("jump_camera", this, [hub] { reportUnavailableCommand(*hub, tr("Jump to Camera")); });

    onTrigger("select_all_frames", &hub->playback(), &PlaybackService::selectAllFrames);
    onTrigger("select_frames_to_end", &hub->playback(), &PlaybackService::selectFramesToEnd);
    onTrigger("select_frames_to_beginning", &hub->playback(),
              &PlaybackService::selectFramesToBeginning);
    onTrigger("add_selection_backward", &hub->playback(), &PlaybackService::addSelectionBackward);
    onTrigger("add_selection_forward", &hub->playback(), &PlaybackService::addSelectionForward);
    onTrigger("prev_frame", &hub->playback(), &PlaybackService::prevFrame);
    onTrigger("next_frame", &hub->playback(), &PlaybackService::nextFrame);
    onTrigger("prev_keyframe", &hub->playback(), &PlaybackService::prevKeyframe);
    onTrigger("next_keyframe", &hub->playback(), &PlaybackService::nextKeyframe);
    onTrigger("first_frame", &hub->playback(), &PlaybackService::firstFrame);
    onTrigger("last_frame", &hub->playback(), &PlaybackService::lastFrame);

    // A save returns its result, turning the event loop while the reel
    // renders and the file is written, so the window keeps drawing.
    onTrigger("save", this, [hub] { hub->projectFiles().save(); });
    onTrigger("save_as", this, [hub] { hub->projectFiles().saveAs(); });
    onTrigger("copy", &hub->keys(), &KeyEditService::copy);
    onTrigger("paste_after", &hub->keys(), &KeyEditService::pasteAfter);
    onTrigger("paste", &hub->keys(), &KeyEditService::paste);
    onTrigger("paste_insert", &hub->keys(), &KeyEditService::pasteInsert);
    onTrigger("cut", &hub->keys(), &KeyEditService::cut);
    onTrigger("open", this, [hub] { hub->projectFiles().openProject(QString()); });
    onTrigger("new", this, &MainWindow::newScene);
    // This one listens to toggled, so the panels also follow when code changes the check state,
    // not just when the user clicks.
    connect(findAction("hide_panels"), &QAction::toggled, this, &MainWindow::hidePanelsToggled);
    onTrigger("keyframe_caddy_toggle", this, &MainWindow::setFramePickerVisible);
    onTrigger("morphs_panel_toggle", this, &MainWindow::setMorphsPanelVisible);
    onTrigger("motion_path_panel_toggle", this, &MainWindow::setMotionPathPanelVisible);
    onTrigger("motion_capture", this, &MainWindow::setMotionPanelVisible);
    // The receiver is read now, not at the click, so m_viewer must already exist; the same holds
    // for m_undo in the undo and redo lines.
    onTrigger("actual_size", m_viewer, &Viewer::actualSize);
    onTrigger("toggle_marker", &hub->markerCommands(), &MarkerService::toggleMarker);
    onTrigger("next_marker_color", &hub->markerCommands(), &MarkerService::nextMarkerColor);
    onTrigger("green_marker", &hub->markerCommands(), &MarkerService::greenMarker);
    onTrigger("blue_marker", &hub->markerCommands(), &MarkerService::blueMarker);
    onTrigger("yellow_marker", &hub->markerCommands(), &MarkerService::yellowMarker);
    onTrigger("cyan_marker", &hub->markerCommands(), &MarkerService::cyanMarker);
    onTrigger("magenta_marker", &hub->markerCommands(), &MarkerService::magentaMarker);
    onTrigger("gray_marker", &hub->markerCommands(), &MarkerService::grayMarker);
    onTrigger("red_marker", &hub->markerCommands(), &MarkerService::redMarker);
    onTrigger("white_marker", &hub->markerCommands(), &MarkerService::whiteMarker);
    onTrigger("black_marker", &hub->markerCommands(), &MarkerService::blackMarker);
    onTrigger("next_marker", &hub->markerCommands(), &MarkerService::nextMarker);
    onTrigger("previous_marker", &hub->markerCommands(), &MarkerService::previousMarker);
    onTrigger("clear_all_markers", &hub->markerCommands(), &MarkerService::clearAllMarkers);
    onTrigger("advanced_timeline", this, &MainWindow::toggleAdvancedTimeline);
    onTrigger("undo", m_undo, &Undo::undoIt);
    onTrigger("redo", m_undo, &Undo::redo);
    onTrigger("duplicate", this, [hub] { hub->keys().duplicate(); });
    onTrigger("delete", &hub->figures(), &FigureEditService::deletePressed);
    onTrigger("ripple_delete", &hub->figures(), &FigureEditService::rippleDeletePressed);
    onTrigger("enter_action", this, [hub] { hub->tools().enterCommand(); });
    onTrigger("new_frame", this, &MainWindow::addFrame);
    onTrigger("cancel", &hub->tools(), &ToolService::cancel);
    onTrigger("recover", &hub->projectFiles(), &ProjectFileService::recover);
    onTrigger("open_backups", this, &MainWindow::openBackups);

    // These helpers look up the same registry, so they too depend on createActions having
    // registered the rows.
    bindToolActions();
    bindViewActions();
    bindViewAndSceneActions();
    bindFigureAndLibraryActions();

    // The time-axis and key commands of the timeline.
    onTrigger("blank_frame", &hub->keys(), &KeyEditService::blankFrame);
    onTrigger("explode_tweens", &hub->keys(), &KeyEditService::explodeSelectedTweens);
    onTrigger("tween_frame", &hub->keys(), &KeyEditService::addTweenedFrame50);
    onTrigger("custom_tween_frame", &hub->keys(), &KeyEditService::addCustomTweenedFrame);
    onTrigger("insert_tweened_frames", &hub->keys(), &KeyEditService::insertTweenedFrames);
    onTrigger("tween_from_frame", &hub->keys(), &KeyEditService::tweenFromFrame);
    onTrigger("tween_pos_from_frame", &hub->keys(), &KeyEditService::tweenPositionFromFrame);
    onTrigger("add_blank_frames", &hub->keys(), &KeyEditService::addBlankFrames);
    onTrigger("copy_layer", &hub->keys(), &KeyEditService::copyLayer);
    onTrigger("copy_to_frames", &hub->keys(), &KeyEditService::copyToFrames);
    onTrigger("copy_to_all_frames", &hub->keys(), &KeyEditService::copyToAllFrames);
    onTrigger("copy_position_to_frames", &hub->keys(), &KeyEditService::copyPositionToFrames);
    onTrigger("delete_from_frames", &hub->keys(), &KeyEditService::deleteFromFrames);
    onTrigger("replace_in_frames", &hub->keys(), &KeyEditService::replaceInFrames);
    onTrigger("create_cycle", &hub->keys(), &KeyEditService::createCycle);
    onTrigger("new_zelk", hub, &Director::newZelk);
    onTrigger("scene_resolution", hub, &Director::sceneResolution);
    onTrigger("remember_frame_rate", &hub->playback(), &PlaybackService::rememberFrameRate);
    onTrigger("live_physics_debug_overlay", &hub->display(),
              &DisplayService::showLivePhysicsDebugOverlay);

    // The frame commands always move keys; the arrow commands move them only
    // while the frame strip holds the keys.
    onTrigger("frame_move_left", this, [hub] { hub->keyDrags().nudgeSelectedKeys(-1); });
    onTrigger("frame_move_right", this, [hub] { hub->keyDrags().nudgeSelectedKeys(1); });
    // The sign gives the direction as for the plain moves: -1 is left and 1 is right.
    onTrigger("frame_ripple_retime_left", this, [hub] { hub->keyDrags().rippleNudgeKey(-1); });
    onTrigger("frame_ripple_retime_right", this, [hub] { hub->keyDrags().rippleNudgeKey(1); });
    bindCanvasCommandActions();
    bindContentActions();
}

// Keeps the stop-motion actions and the state behind them in step in both directions. A click
// changes the camera, session or host, and their change signals set the check marks, enable the
// actions or repaint the canvas.
void MainWindow::bindStopMotionActions() {
    // The focus check zooms a DSLR's live view; the switches follow the
    // camera, which refuses without one.
    Canon& canon = Canon::instance();
    QAction* focus = findAction("stopmotion_focus");
    connect(focus, &QAction::triggered, focus, [focus, hub = Director::instance()](bool) {
        // Qt has already flipped the check mark when triggered arrives, so the camera's state
        // before the call is kept to go back to. With the check off, a click shows it on; if the
        // call returns non-zero and focusCheckOn is still false, the mark is put back to off and
        // the message shows for four seconds.
        const bool zoomed = Canon::instance().focusCheckOn;
        if (Canon::instance().toggleFocusCheck() != 0 && Canon::instance().focusCheckOn == zoomed) {
            // Blocks the action's signals so that listeners to toggled do not take this correction
            // for a real change.
            const QSignalBlocker blocker(focus);
            focus->setChecked(zoomed);
            hub->showTransientStatus(tr("The focus check needs a DSLR in live view."), 4000);
        }
    });
    // setChecked emits toggled but not triggered, so following the camera does not call
    // toggleFocusCheck again.
    connect(&canon, &Canon::focusCheckToggled, focus, &QAction::setChecked);
    QAction* pickFocus = findAction("stopmotion_pick_focus");
    connect(pickFocus, &QAction::triggered, pickFocus,
            [](bool) { Canon::instance().togglePickFocusCheck(); });
    // The mark follows what the camera reports, so a change that did not start from this action
    // shows up as well.
    connect(&canon, &Canon::pickFocusCheckToggled, pickFocus, [pickFocus](bool on) {
        const QSignalBlocker blocker(pickFocus);
        pickFocus->setChecked(on);
    });

    // Live view of the camera chosen in the capture panel.
    connect(findAction("stopmotion_go_live"), &QAction::triggered, this, [] {
        StopMotion* engine = StopMotion::instance();
        // A camera is needed only to start. While live view is on, the toggle goes through even
        // with no camera selected, so it can still be turned off.
        if (engine->selectedCamera().isEmpty() && !engine->isLiveViewOn()) {
            Director::instance()->showTransientStatus(
                tr("No camera is chosen. Choose one in the capture panel."), 4000);
            return;
        }
        engine->toggleLiveView();
    });

    const char* const captureIds[] = {"stopmotion_place_capture_camera",
                                      "stopmotion_move_capture_camera_end", "stopmotion_capture",
                                      "stopmotion_go_live", "stopmotion_delete_last_capture"};
    // The id array is captured by value because the connection below keeps this function long
    // after the local array is gone.
    const auto setCaptureActionsEnabled = [captureIds](bool on) {
        for (const char* id : captureIds) {
            if (QAction* capture = findAction(id))
                capture->setEnabled(on);
        }
    };
    StopMotionSession* session = StopMotionSession::instance();
    // The signal reports later changes only, so the current state is applied once by hand.
    setCaptureActionsEnabled(session->isWorkspaceActive());
    connect(session, &StopMotionSession::workspaceActiveChanged,
            findAction("stopmotion_place_capture_camera"), setCaptureActionsEnabled);

    // Capture, the capture camera and the stop-motion view switches.
    Director* hub = Director::instance();
    // The controls are looked at when the user clicks, so a capture before they exist does
    // nothing.
    connect(findAction("stopmotion_capture"), &QAction::triggered, this, [this] {
        if (m_stopMotionControls)
            m_stopMotionControls->triggerCapture();
    });
    connect(findAction("stopmotion_delete_last_capture"), &QAction::triggered, this,
            [hub] { hub->stopMotion().deleteLastCapture(); });
    // The playhead is read at the click, so the camera goes to the frame shown then and not to the
    // one at start-up.
    connect(findAction("stopmotion_place_capture_camera"), &QAction::triggered, this,
            [hub, session] { session->placeCameraAt(hub->playback().playhead); });
    connect(findAction("stopmotion_move_capture_camera_end"), &QAction::triggered, session,
            &StopMotionSession::moveCameraToEnd);
    StopMotionHost* viewState = StopMotionHost::instance();
    QAction* highQuality = findAction("stopmotion_high_quality");
    // The sense is reversed: checking high quality passes false to setPreferLiveView, and
    // unchecking it passes true.
    connect(highQuality, &QAction::triggered, session,
            [session](bool checked) { session->setPreferLiveView(!checked); });
    QAction* flip = findAction("stopmotion_flip_h");
    connect(flip, &QAction::triggered, viewState, &StopMotionHost::setFlipHoriz);
    QAction* difference = findAction("stopmotion_difference");
    connect(difference, &QAction::triggered, viewState, &StopMotionHost::setDifferenceMode);
    // Makes a slot that mirrors a host flag onto its action. The signals are blocked while the
    // mark is set, so toggled is not sent for a change the host already knows about.
    const auto keepChecked = [](QAction* command) {
        return [command](bool on) {
            const QSignalBlocker blocker(command);
            command->setChecked(on);
        };
    };
    connect(viewState, &StopMotionHost::flipHorizChanged, flip, keepChecked(flip));
    connect(viewState, &StopMotionHost::differenceModeChanged, difference, keepChecked(difference));
    // The canvas redraws the camera picture whenever what it shows changes.
    const auto repaint = [this] {
        // update() only schedules a paint, so several changes in a row are merged into one redraw.
        if (m_viewer)
            m_viewer->update();
    };
    connect(viewState, &StopMotionHost::flipHorizChanged, this, repaint);
    connect(viewState, &StopMotionHost::differenceModeChanged, this, repaint);
    connect(viewState, &StopMotionHost::testShotChanged, this, repaint);
    connect(session, &StopMotionSession::chromaKeySettingsChanged, this, repaint);
    connect(StopMotion::instance(), &StopMotion::newLiveViewImageReady, this, [this, session] {
        // Live view pictures can arrive in quick succession; outside the stop-motion workspace
        // they cause no repaint.
        if (m_viewer && session->isWorkspaceActive())
            m_viewer->update();
    });

    StopMotionHost* host = StopMotionHost::instance();
    QAction* bypass = findAction(pathToolIds.front());
    // Applies the present overlay state, since the signal covers only later changes. It also
    // resets the active path tool, to 1 when the overlay is shown and to 0 when it is not.
    setPathToolActionsEnabled(host->pathsOverlayVisible);
    connect(host, &StopMotionHost::pathsOverlayVisibleChanged, bypass, setPathToolActionsEnabled);
    connect(host, &StopMotionHost::activePathToolChanged, bypass, syncPathToolActions);
    for (std::size_t i = 0; i < pathToolIds.size(); ++i) {
        const int value = int(i) + 1;
        connect(findAction(pathToolIds[i]), &QAction::triggered, this, [value](bool checked) {
            StopMotionHost* host = StopMotionHost::instance();
            // Qt has flipped the mark already, so checked is the new state. Clicking bypass while
            // it is active arrives as value 1 unchecked; it lands in the second branch, which sets
            // 1 again and puts the check mark back.
            if (checked) {
                host->setActivePathTool(value);
                syncPathToolActions(value);
            } else if (host->activePathTool == value) {
                // Unchecking the active tool falls back to bypass.
                host->setActivePathTool(1);
                syncPathToolActions(1);
            }
        });
    }
}

// Pairs the tool actions with window slots that all take the new check state. A new tool needs a
// catalogue row with the same id and a slot of exactly this signature. "shape_tool" shares its
// slot with the shape variants, which call it directly with false.
void MainWindow::bindToolActions() {
    const std::pair<const char*, void (MainWindow::*)(bool)> tools[] = {
        {"move_tool", &MainWindow::moveToolPressed},
        {"edit_tool", &MainWindow::editToolPressed},
        {"line_tool", &MainWindow::lineToolPressed},
        {"circle_tool", &MainWindow::circleToolPressed},
        {"draw_tool", &MainWindow::drawToolPressed},
        {"fill_tool", &MainWindow::fillToolPressed},
        {"text_tool", &MainWindow::textToolPressed},
        {"camera_tool", &MainWindow::cameraToolPressed},
        {"pan_tool", &MainWindow::panToolPressed},
        {"ik_tool", &MainWindow::ikToolPressed},
        {"tween_tool", &MainWindow::tweenToolPressed},
        {"bucket_tool", &MainWindow::bucketToolPressed},
        {"eraser_tool", &MainWindow::eraserToolPressed},
        {"blob_tool", &MainWindow::blobToolPressed},
        {"sculpt_tool", &MainWindow::sculptToolPressed},
        {"shape_tool", &MainWindow::shapeToolPressed},
        {"pencil_tool", &MainWindow::pencilToolPressed},
        {"pen_tool", &MainWindow::penToolPressed},
        {"handles_tool", &MainWindow::handlesToolPressed},
        {"width_tool", &MainWindow::widthToolPressed},
        {"bind_tool", &MainWindow::bindToolPressed},
        {"toggle_draw_eraser", &MainWindow::toggleDrawEraserShortcut},
    };
    for (const auto& [id, slot] : tools)
        connect(findAction(id), &QAction::triggered, this, slot);
}

// Connects the view switches, some to the window and the rest to the display service, which get
// the new check state as their argument.
void MainWindow::bindViewActions() {
    Director* hub = Director::instance();
    connect(findAction("camera_preview"), &QAction::triggered, this,
            &MainWindow::toggleCameraPreview);
    connect(findAction("fx_preview"), &QAction::triggered, this, &MainWindow::toggleFxPreview);
    connect(findAction("frame_preview"), &QAction::triggered, this, &MainWindow::togglePreview);
    connect(findAction("dim_fills"), &QAction::triggered, this, &MainWindow::dimFills);
    connect(findAction("mute"), &QAction::triggered, this, &MainWindow::toggleSound);
    // Toggles of the Director's own flags report through triggered, so a
    // slot that sets its action's check from code is not entered again.
    const std::pair<const char*, void (DisplayService::*)(bool)> toggles[] = {
        {"toggle_middle_dots", &DisplayService::toggleMiddleDots},
        {"show_dot_handles", &DisplayService::toggleShowDots},
        {"rule_of_thirds", &DisplayService::toggleRuleOfThirds},
        {"show_overlays", &DisplayService::toggleOverlays},
        {"high_quality", &DisplayService::toggleHighQuality},
        {"prev_onion", &DisplayService::togglePreviousOnionSkin},
        {"next_onion", &DisplayService::toggleNextOnionSkin},
        {"onion_skin", &DisplayService::setOnionSkinEnabled},
    };
    // The display service is the receiver, so Qt drops these connections by itself if the service
    // is destroyed.
    for (const auto& [id, slot] : toggles)
        connect(findAction(id), &QAction::triggered, &hub->display(), slot);
}
