#pragma once

#include "canvas/TemporaryToolHost.h"
#include "core/DirectorWindow.h"
#include "model/ToolId.h"
#include "settings/SettingsStore.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>

class CharacterDesignColumn;
class SegmentedToggle;
class SettingsWindow;
class AboutPopup;
class AudioLibrary;
class StopMotionControls;
class StopMotionController;
class Controls;
class KeyframeCaddyPanel;
class MorphsPanel;
class MotionPanel;
class MotionPathWindow;
class Properties;
class ReferenceWindow;
class QActionGroup;
class QFrame;
class QKeyEvent;
class QSplitter;
class QStackedWidget;
class StatusBar;
class Timeline;
class TitleBarPillButton;
class TitleBarRightCluster;
class Toolbar;
class TopBar;
class Undo;
class Viewer;

// The one top-level window. Owns the per-user settings store, shares it with
// the Director and keeps the store's typed accessors as its own; creates
// every user command once and keeps exactly one canvas tool selected.
class MainWindow : public DirectorWindow, public TemporaryToolHost {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    SettingsStore& settings() override { return m_settings; }
    const SettingsStore& settings() const override { return m_settings; }

    bool getSettingBool(QString key) const { return m_settings.getSettingBool(key); }
    int getSettingInt(QString key) const { return m_settings.getSettingInt(key); }
    double getSettingDouble(QString key) const { return m_settings.getSettingDouble(key); }
    QString getSettingString(QString key) const { return m_settings.getSettingString(key); }
    bool hasSetting(QString key) const { return m_settings.hasSetting(key); }
    QVariant getSettingValue(QString key) const { return m_settings.getSettingValue(key); }

    // Each typed setter writes the file at once.
    void updateSettingBool(QString key, bool value) { m_settings.updateSettingBool(key, value); }
    void updateSettingInt(QString key, int value) { m_settings.updateSettingInt(key, value); }
    void updateSettingDouble(QString key, double value) {
        m_settings.updateSettingDouble(key, value);
    }
    void updateSettingString(QString key, QString value) {
        m_settings.updateSettingString(key, value);
    }
    void setSettingValue(QString key, const QVariant& value) {
        m_settings.setSettingValue(key, value);
    }
    void syncSettings() { m_settings.syncSettings(); }

    // ---- Show and close ---------------------------------------------------------------------
    // Puts the right cluster and the lent menu bar into the title bar, or
    // the cluster atop the central area when the title bar fails.
    void installTitleBarHost();
    void detachTitleBar();
    // The title bar goes in before the window is first laid out, so the
    // canvas gets its size (and its multisampled buffers) once, not three times.
    void setVisible(bool visible) override;
    bool titleBarInstalled() const { return m_titleBarInstalled; }
    QWidget* titleBarCluster() const;
    // The update installer's questions, on the GUI thread: whether the
    // program may shut down (after offering to save), then the shutdown.
    bool promptSaveBeforeUpdate();
    void quitForUpdate();
    void onCheckForUpdates(bool ignore = false);

    // Tool bars offer no context menu.
    QMenu* createPopupMenu() override { return nullptr; }

    Viewer* viewer() const { return m_viewer; }
    TopBar* topBar() const { return m_topBar; }
    Toolbar* toolsBar() const { return m_toolsBar; }
    StatusBar* statusBarWidget() const { return m_statusBar; }
    Timeline* timeline() const { return m_timeline; }
    Controls* playbackControls() const { return m_controls; }

    bool isSoundOn() const override { return m_soundOn; }
    void setSoundOn(bool on) { m_soundOn = on; }
    int workspaceMode() const override { return m_workspaceMode; }
    // Animation (0), Stop Motion (1) or Character (2): what the window shows
    // and which commands work. Stop Motion on a project that stays unsaved
    // ends in Animation.
    void setWorkspaceMode(int mode);
    // The switch's segments are Animation, Character, Stop Motion.
    SegmentedToggle* workspaceSwitch() const { return m_workspaceSwitch; }
    // Null until the Stop Motion workspace first opens.
    StopMotionController* captureController() const { return m_captureController; }
    // The capture panel's audio library: null until its Choose Sound first opens it.
    AudioLibrary* captureSoundLibrary() const { return m_captureSoundLibrary; }
    // Once per run, after the start-up dialog: the stored workspace when the
    // scene has a stop-motion layer, else Animation.
    void restoreWorkspaceOnce();
    void setCharacterWorkspaceActions(bool on);
    void fitControlsStackHeight();
    void leaveStopMotionWorkspaceIfUnused() override;
    // Whether the scene being edited (not a clip or character) has a stop-motion layer.
    bool projectHasStopMotionLayer() const;

    // The first argument ending in ".vxproj" (case-sensitive) after the
    // program path; empty when there is none.
    static QString projectArgument(const QStringList& arguments);
    // "Vexlora - <name>", the name being the file name up to its first dot,
    // with "*" while modified.
    static QString windowTitleFor(const QString& projectPath, bool modified);
    void updateWindowTitle();
    // Whether the start-up dialog is still to be shown: no project given on
    // the command line was opened.
    bool showStartupDialog() const { return m_showStartupDialog; }

    // Runs once on the first turn of the event loop: update check, OpenGL
    // check and, unless the application is already quitting, the start-up flow.
    void runDeferredStartup();
    // Warns when the canvas lacks OpenGL 3.2.
    void checkOpenGLRequirement();
    // The "OpenGL Required" message with the reason: on the error stream, and
    // in a warning box where the platform shows windows.
    static void reportOpenGLRequired(QWidget* parent, const QString& reason);
    // The start-up dialog flow: a new scene or a project to open, and the
    // timeline mode; skipped when the command line opened a project.
    void runStartupPopup();
    // "New": asks to save unsaved work, then for the scene size.
    void newScene();

    // ---- Timeline mode and height ----------------------------------------------------------
    // Switches between the advanced timeline and the classic frame strip;
    // false when the scene holds what the strip cannot show (validate only).
    bool setAdvancedTimeline(bool advanced, bool validate);
    // The handler of "advanced_timeline".
    void toggleAdvancedTimeline();
    // Splits work area and timeline for the current mode: the strip at its
    // fixed height, the advanced timeline at the height remembered for the
    // workspace (the Character workspace has its own).
    void applyTimelineHeight();
    // The timeline set new height limits: a pending height comes back, or a
    // pane above the new maximum shrinks to it.
    void timelineLimitsChanged() override;
    // A clip edit begins or ends: the pane's height from before comes back
    // after the edit, and nothing is remembered meanwhile.
    void setClipEditMode(bool editing) override;
    // Why the classic strip cannot show this scene; empty when it can.
    QString classicTimelineRefusal() const;
    bool startupFlowRan() const { return m_startupFlowRan; }

    // ---- Panels and docks ------------------------------------------------------------------
    // The frame picker and the morphs panel dock beside the Properties panel
    // or float as tool windows; the motion panels always float; the character
    // column lives in the dock splitter only. Each is built when first asked
    // for (a panel the saved layout shows, at start).
    KeyframeCaddyPanel* framePicker() { return ensureFramePicker(); }
    MorphsPanel* morphsPanel() { return ensureMorphsPanel(); }
    CharacterDesignColumn* characterColumn() { return ensureCharacterColumn(); }
    MotionPanel* motionPanel() { return ensureMotionPanel(); }
    MotionPathWindow* motionPathWindow() { return ensureMotionPathWindow(); }
    QSplitter* dockSplitter() const { return m_dockSplitter; }
    void setFramePickerVisible(bool show);
    void setMorphsPanelVisible(bool show);
    void setMotionPanelVisible(bool show);
    void setMotionPathPanelVisible(bool show);
    void dockFramePicker();
    void floatFramePicker();
    void dockMorphsPanel();
    void floatMorphsPanel();
    // Puts the widget before the Properties panel at its remembered width
    // (the default when none), taken from the canvas side.
    void insertIntoDockSplitter(QWidget* widget, const QString& widthKey, int defaultWidth);
    void saveDockedWidth(QWidget* widget, const QString& widthKey);
    // The canvas side takes whatever the visible panels leave.
    void rebalanceDockSplitter();
    void setCharacterColumnShown(bool show);
    void hidePanelsToggled(bool on);
    void applyHidePanels();
    bool hidePanels() const { return m_hidePanels; }
    // After a cancelled close: floating panels whose actions are checked come back.
    void reshowCheckedFloatingPanels();

    // ---- Tool switching ----------------------------------------------------------------------
    // Each makes its tool the Director's current one, the only checked tool
    // action, and shows its option page.
    void moveToolPressed(bool ignore = false);
    void handlesToolPressed(bool ignore = false);
    void bindToolPressed(bool ignore = false);
    // Disables the drawing tools while the Character workspace has no part
    // to draw into, falling back to the move tool.
    void syncDrawingToolAvailability();

    // ---- Temporary pan: the pan tool while its key is held ---------------------------------
    // Begins a held pan with the key that started it; the tool current now
    // comes back when the pan ends after real use.
    void beginTemporaryPan(int key);
    // The pan key went up: back to the previous tool when the pan was used
    // or held 250 ms; while a drag still runs, at its end instead.
    void endTemporaryPan();
    // Forgets a held pan; the current tool stays.
    void cancelTemporaryPan() override;
    // The canvas dragged or a button was pressed during the held pan.
    void noteTemporaryToolUsed() override;
    // The canvas's pan drag ended: finishes a pan whose key already went up.
    void finishTemporaryTool() override;
    bool temporaryPanActive() const { return m_temporaryPanActive; }
    bool temporaryPanReleasePending() const { return m_temporaryPanReleasePending; }
    // Whether the key (with its modifiers) is one of the pan tool's shortcuts.
    static bool isPanToolKey(int key, Qt::KeyboardModifiers modifiers);
    // The monotonic millisecond clock of the held pan and the tablet throttle.
    void setMonotonicClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // ---- Key routing --------------------------------------------------------------------------
    // Keys of key-driven motion go to the held-key set, releases always.
    bool tryHandleMotionKey(QKeyEvent* event);
    // The Stop Motion workspace's keypad: frame steps, capture, line-up opacity.
    bool tryHandleStopMotionKey(QKeyEvent* event);

    // ---- Tool option row ----------------------------------------------------------------------
    void switchTopBarToActiveTool();
    void switchTopBarToIdle();

public slots:
    void editToolPressed(bool ignore = false);
    void lineToolPressed(bool ignore = false);
    void circleToolPressed(bool ignore = false);
    void drawToolPressed(bool ignore = false);
    void fillToolPressed(bool ignore = false);
    void textToolPressed(bool ignore = false);
    void cameraToolPressed(bool ignore = false);
    void panToolPressed(bool ignore = false);
    void ikToolPressed(bool ignore = false);
    void tweenToolPressed(bool ignore = false);
    void bucketToolPressed(bool ignore = false);
    void eraserToolPressed(bool ignore = false);
    void blobToolPressed(bool ignore = false);
    void sculptToolPressed(bool ignore = false);
    void shapeToolPressed(bool ignore = false);
    void pencilToolPressed(bool ignore = false);
    void penToolPressed(bool ignore = false);
    void widthToolPressed(bool ignore = false);
    void toggleDrawEraserShortcut(bool ignore = false);

    // "Add Frame": in the advanced timeline at the playhead or the clicked
    // cell past the layer's end, else after the last key.
    void addFrame();
    void openBackups(bool ignore = false);

    // View toggles.
    void togglePreview(bool show);
    void toggleCameraPreview(bool show);
    void toggleFxPreview(bool show);
    void dimFills();
    void dimLayers();
    void toggleFx();
    void toggleLibrary();
    void toggleSound();
    void toggleLoop();
    void togglePickAcrossLayers();
    void playFifty();
    void takeFocus();
    // The settings window, made on first use; the shortcut command opens it
    // on its Shortcuts page. Accepting refreshes the shortcut tooltips.
    void showSettings(bool ignore = false);
    void showShortcutPopup(bool ignore = false);
    // Runs the about box made with the window.
    void onAbout(bool ignore = false);
    SettingsWindow* settingsWindow() const { return m_settingsWindow; }
    void refreshShortcutTooltips();
    // Opens one more reference player and asks it for its media; the players
    // close on their own request.
    void openReferenceWindow();
    const QList<QPointer<ReferenceWindow>>& referenceWindows() const { return m_referenceWindows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgetTree();
    // Puts back the side panels the saved layout shows; the others are built
    // by the ensure functions when first shown.
    void buildPanels();
    void restoreFramePicker();
    KeyframeCaddyPanel* ensureFramePicker();
    MorphsPanel* ensureMorphsPanel();
    CharacterDesignColumn* ensureCharacterColumn();
    MotionPanel* ensureMotionPanel();
    MotionPathWindow* ensureMotionPathWindow();
    // The stop-motion page, its controls and the workspace switch.
    void buildWorkspacePages();
    void ensureStopMotionPage();
    void showCaptureSoundLibrary();
    void placeViewerPane(QWidget* host);
    // Brings back what entering Stop Motion hid.
    void reshowPanelsHiddenByStopMotion(bool motionPaths);
    // The camera-paths overlay shows with the motion-path window in
    // Animation and with the capture panel in Stop Motion.
    void syncPathsOverlay();
    void restoreMorphsPanel();
    // Makes a panel a tool window at its stored geometry, else at the default
    // size `size` offset from the window's right edge by `fromRight`, `down`.
    void floatAsToolWindow(QWidget* panel, const QString& geometryKey, QSize size, int fromRight,
                           int down);
    void storeFloatGeometry(QWidget* panel, const QString& geometryKey);
    // One action per command id, registered with the command registry, then
    // the shortcut store's tooltips.
    void createActions();
    void createActionGroups();
    void bindActionHandlers();
    void bindStopMotionActions();
    void bindToolActions();
    void bindViewActions();
    // View navigation, layer switches, camera keys and the update check.
    void bindViewAndSceneActions();
    void bindCanvasCommandActions();
    void bindContentActions();
    // Scale, opacity, colour and figure-structure commands, the library,
    // audio, reference and settings commands.
    void bindFigureAndLibraryActions();
    // Stores the player's place and empties it, then lets it go.
    void closeReferenceWindow(ReferenceWindow* player);
    // At the window's end: every player is emptied and goes.
    void releaseReferenceWindows();
    void openCommandLineProject();
    // Moves the playhead onto the nearest key once the classic strip shows.
    void snapPlayheadToKey();
    // The splitter was dragged: remembers the advanced timeline's height for
    // the workspace, unless a clip edit runs.
    void timelineSplitterMoved();
    // Stores the pane's height as the Character height or the other one.
    void rememberTimelineHeight(bool character);
    // The Character height from the settings, once per run.
    void loadCharacterTimelineHeight();
    void applyClipEditTimelineHeight();
    void applyWorkspaceTimelineHeight();
    // Before a switch into or out of the Character workspace: the height of
    // the workspace entered comes back at the next limits change.
    void handOffTimelineHeight(int oldMode, int newMode);
    // Puts the height, within the timeline's limits and the total, into the
    // pane and remembers it for the context; false while no size is known.
    bool putTimelineHeight(int height, bool character);
    void storeTimelineHeight(int height, bool character);
    // Save, Discard or Cancel with the text; true when the work may go.
    bool askSaveBeforeLeaving(const QString& text);
    void buildTitleBarCluster();
    // Screen-reader names, focus policies and the Tab cycle through the panels.
    void setupAccessibility();
    void linkTabOrder();

    // The common switch of every tool slot.
    void switchTool(int toolId);
    void switchTopBarTo(int toolId);
    void clearTemporaryPanState();
    bool temporaryPanHeldLong() const;
    static qint64 steadyMilliseconds();
    // This window's key routing and the tablet throttle, on the application.
    void installInputFilters();
    // Rules of the event filter by event kind; true consumes the event.
    bool routeKeyPress(QObject* watched, QKeyEvent* key);
    bool routeKeyRelease(QObject* watched, QKeyEvent* key);
    bool routeShortcutOverride(QObject* watched, QKeyEvent* key);
    bool tryMoveFocusCheck(QKeyEvent* key);
    // After a click on one of the window's buttons the canvas takes the keys again.
    void returnFocusAfterClick(QObject* receiver);

    SettingsStore m_settings;
    Viewer* m_viewer = nullptr;
    Undo* m_undo = nullptr;
    TopBar* m_topBar = nullptr;
    Toolbar* m_toolsBar = nullptr;
    Properties* m_properties = nullptr;
    StatusBar* m_statusBar = nullptr;
    QFrame* m_centralFrame = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    QSplitter* m_dockSplitter = nullptr;
    QStackedWidget* m_workspaceStack = nullptr;
    QWidget* m_viewerPane = nullptr;
    QWidget* m_animationViewerHost = nullptr;
    QStackedWidget* m_controlsStack = nullptr;
    Controls* m_controls = nullptr;
    Timeline* m_timeline = nullptr;
    KeyframeCaddyPanel* m_framePicker = nullptr;
    MorphsPanel* m_morphsPanel = nullptr;
    CharacterDesignColumn* m_characterColumn = nullptr;
    MotionPanel* m_motionPanel = nullptr;
    MotionPathWindow* m_motionPathWindow = nullptr;
    bool m_hidePanels = false;
    SegmentedToggle* m_workspaceSwitch = nullptr;
    QWidget* m_stopMotionViewerHost = nullptr;
    StopMotionControls* m_stopMotionControls = nullptr;
    StopMotionController* m_captureController = nullptr;
    AudioLibrary* m_captureSoundLibrary = nullptr;
    bool m_framePickerHiddenByStopMotion = false;
    bool m_morphsHiddenByStopMotion = false;
    bool m_motionPathsHiddenByStopMotion = false;
    bool m_workspaceRestored = false;
    QActionGroup* m_shapeVariants = nullptr;
    QActionGroup* m_dotSizes = nullptr;
    // Remembered timeline heights (0 = none) and the heights waiting for the
    // timeline's next limits change.
    int m_advancedTimelineHeight = 0;
    int m_characterTimelineHeight = 0;
    bool m_characterTimelineHeightLoaded = false;
    int m_clipEditTimelineHeight = 0;
    int m_clipEditWorkspace = 0;
    bool m_clipEditHeightPending = false;
    int m_switchTimelineHeight = 0;
    bool m_switchHeightPending = false;
    bool m_switchHeightForCharacter = false;
    TitleBarRightCluster* m_rightCluster = nullptr;
    TitleBarPillButton* m_exportPill = nullptr;
    bool m_titleBarInstalled = false;
    bool m_forceClose = false;
    // Set while the close prompt runs: a save deferred by playback closes
    // the window once written.
    bool m_closingForGood = false;
    // The Director's edit count when the user last agreed to an update.
    std::uint64_t m_updateApprovedAt = 0;
    bool m_startupFlowRan = false;
    bool m_showStartupDialog = false;
    bool m_soundOn = true;
    int m_workspaceMode = 0;
    QList<QPointer<ReferenceWindow>> m_referenceWindows;
    SettingsWindow* m_settingsWindow = nullptr;
    AboutPopup* m_aboutPopup = nullptr;

    bool m_temporaryPanActive = false;
    bool m_temporaryPanSwitching = false;
    bool m_temporaryPanUsed = false;
    bool m_temporaryPanReleasePending = false;
    int m_temporaryPanPreviousTool = ToolId::Move;
    int m_temporaryPanKey = 0;
    qint64 m_temporaryPanStartMs = -1;
    std::function<qint64()> m_clock = steadyMilliseconds;
};
