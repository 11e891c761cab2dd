/*
 * Builds the main window and runs the steps at its start and end. The constructor works in a fixed
 * order: settings and palettes, canvas, commands, widget tree, timeline mode, pages and panels,
 * signal connections, and then the command-line project. The window and the shared Director are
 * wired both ways, the Director holding the canvas and the canvas the Director, so most later
 * calls go through the Director. Steps that may open dialogs wait for runDeferredStartup, which
 * checks between them whether the application is quitting. The other methods derive the window
 * title and decide from the scene's layers whether the Stop Motion workspace may stay.
 */
#include "app/MainWindow.h"

#include "app/TitleBar.h"
#include "app/UpdateChecker.h"
#include "canvas/Viewer.h"
#include "color/ColorPaletteStore.h"
#include "core/CacheFolder.h"
#include "core/Commands.h"
#include "core/Director.h"
#include "core/ImportExportService.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "library/Library.h"
#include "library/LibraryService.h"
#include "panels/Controls.h"
#include "panels/PanelFrameDialogs.h"
#include "panels/Properties.h"
#include "panels/PropertiesWiring.h"
#include "panels/StatusBar.h"
#include "panels/Toolbar.h"
#include "panels/TopBar.h"
#include "project/ProjectFileService.h"
#include "render/OpenGLProbe.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"
#include "stopmotion/reference/ReferenceWindow.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"
#include "timeline/Timeline.h"
#include "widgets/DeferredIcon.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>

MainWindow::MainWindow(QWidget* parent)
    : DirectorWindow(parent) {
    ensureWindowAgent(this);
    setWindowIcon(deferredIcon(QStringLiteral(":/Resources/logo.png")));
    // Frames reference players of ended runs extracted.
    removeEndedReferenceFolders();
    m_settings.setWriteFailureListener(
        [](const QString& message) { Director::instance()->showTransientStatus(message, 10000); });
    m_settings.syncSettings();
    m_settings.writeDefaultSettings();
    m_settings.syncSettings();
    // Before any panel that reads the palettes is built.
    const QString paletteKey = QStringLiteral("palettes/activePaletteId");
    // The palette store gets its active id through the first function and stores it through the
    // second. Both capture this window, so the store may call them only while the window lives.
    ColorPaletteStore::instance().initialize(
        {[this, paletteKey] { return getSettingString(paletteKey); },
         [this, paletteKey](const QString& id) { m_settings.setSettingValue(paletteKey, id); }});
    // The lambda does not use the window; passing it as the context object ends the connection
    // when the window is destroyed.
    connect(
        &ColorPaletteStore::instance(), &ColorPaletteStore::saveFailed, this,
        [](const QString& message) { Director::instance()->showTransientStatus(message, 10000); });
    // A palettes file set aside at start is said once the window stands.
    if (const QString problem = ColorPaletteStore::instance().loadProblem(); !problem.isEmpty())
        QTimer::singleShot(
            0, this, [problem] { Director::instance()->showTransientStatus(problem, 15000); });

    Director* hub = Director::instance();
    hub->frames().setMainWindow(this);
    installPanelFrameDialogs();
    m_viewer = new Viewer(this);
    // The window is the canvas's temporary-tool host: through this interface a drag during a held
    // pan is noted, and a pan whose key is already up gets finished.
    m_viewer->temporaryTools = this;
    hub->viewer = m_viewer;
    m_viewer->hub = hub;
    // Once the window stands: the render makes a context of its own.
    hub->exports().requestThumbnail(0);
    m_undo = Undo::instance();

    // The bars and panels look the commands up while they are built.
    createActions();
    // Needs m_viewer, which goes into the viewer pane, and makes the splitters, status bar and
    // timeline that the steps below use.
    buildWidgetTree();
    buildTitleBarCluster();

    hub->loadSettings();
    setAdvancedTimeline(getSettingBool(QStringLiteral("timeline/advancedmode")), false);
    // Qt sends splitterMoved when a handle is moved, not when setSizes is called, so only such
    // moves reach the code that remembers the height.
    connect(m_mainSplitter, &QSplitter::splitterMoved, this, &MainWindow::timelineSplitterMoved);
    m_hidePanels = getSettingBool(QStringLiteral("ui/hide_panels"));
    buildWorkspacePages();
    buildPanels();
    // The flag was read before the pages and panels were built; it is applied here, once they
    // exist.
    applyHidePanels();
    // Without a context yet (the window is not shown) this waits for the
    // first show, which initialises the canvas itself.
    m_viewer->renderer.ensureGLInitialized();

    connect(hub, &Director::frameTextUpdated, m_statusBar, &StatusBar::updateFrameText);
    connect(hub, &Director::playbackFpsUpdated, m_statusBar, &StatusBar::updatePlaybackFps);
    connect(hub, &Director::multiStrokeBuildSessionChanged, m_statusBar,
            &StatusBar::updateInfoText);
    connect(
        hub, &Director::transientStatusMessage, m_statusBar,
        [this](const QString& text, int timeoutMs) { m_statusBar->showMessage(text, timeoutMs); });
    connect(hub, &Director::characterWorkspaceChanged, this,
            &MainWindow::syncDrawingToolAvailability);
    connect(hub, &Director::updateTitle, this, &MainWindow::updateWindowTitle);

    hub->projectFiles().loadRecentFiles();
    hub->playback().firstFrame();

    // Comes after the connections above, so the title, frame and status signals sent while a
    // project opens already have their receivers.
    openCommandLineProject();
    updateWindowTitle();
    m_statusBar->updateInfoText();
    // Hiding the option pages and updating the bar form one batch. Each begin needs its end, so
    // nothing between them may return early.
    m_topBar->beginBatchUpdate();
    m_topBar->hideAllToolOptions();
    hub->updateTopBar();
    m_topBar->endBatchUpdate();

    if (Library* library = hub->library) {
        library->connectAddButton();
        library->loadItems();
    }
    setupAccessibility();
    // Stays last: from here on the application's events pass through this window's filter, and by
    // now the widgets it routes keys for are built.
    installInputFilters();
}

// The body runs while m_settings and the child widgets still exist, so its steps can use both.
// Afterwards the members go first and Qt deletes the remaining children later, in the base
// destructor. A child's destructor must therefore not reach for this window's settings.
MainWindow::~MainWindow() {
    Hub::instance()->playback().timelineMode = PlaybackService::TimelineMode::None;
    removePanelFrameDialogs();
    releaseReferenceWindows();
    // After the event loop: an export or a take that wrote there has ended,
    // and what the user keeps of it lives elsewhere.
    removeThisRunCacheFolder();
    removeWindowsTitleBar(this, m_rightCluster);
    // The menu bar may have been lent out; it goes away with its bar.
    if (m_topBar)
        m_topBar->reattachMenuBar();
    // Comes last so that settings stored by the steps above are included.
    m_settings.syncSettings();
}

// Nests the layout from the outside in: a vertical splitter holds the workspace stack above the
// timeline, and the animation page in that stack holds a horizontal splitter with the canvas
// beside the Properties panel. Canvas and playback controls share one viewer pane, so they can
// move to another host together.
void MainWindow::buildWidgetTree() {
    Director* hub = Director::instance();

    m_topBar = new TopBar(this);
    addToolBar(Qt::TopToolBarArea, m_topBar);

    m_toolsBar = new Toolbar(this);
    addToolBar(Qt::LeftToolBarArea, m_toolsBar);

    m_centralFrame = new QFrame(this);
    m_centralFrame->setContentsMargins(0, 0, 0, 0);
    auto* frameLayout = new QVBoxLayout(m_centralFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);

    m_mainSplitter = new QSplitter(Qt::Vertical, m_centralFrame);
    m_mainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    // Qt lets a splitter pane be dragged down to nothing by default; this keeps each pane at its
    // minimum size or more.
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setHandleWidth(2);

    m_workspaceStack = new QStackedWidget(m_mainSplitter);
    m_workspaceStack->setObjectName(QStringLiteral("WorkspaceStack"));
    auto* animationPage = new QWidget(m_workspaceStack);
    animationPage->setObjectName(QStringLiteral("AnimationPage"));
    auto* pageLayout = new QHBoxLayout(animationPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    m_animationViewerHost = new QWidget(animationPage);
    m_animationViewerHost->setObjectName(QStringLiteral("AnimationViewerHost"));
    auto* hostLayout = new QVBoxLayout(m_animationViewerHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    m_dockSplitter = new QSplitter(Qt::Horizontal, animationPage);
    m_dockSplitter->setObjectName(QStringLiteral("DockSplitter"));
    m_dockSplitter->setChildrenCollapsible(false);
    m_dockSplitter->setHandleWidth(2);
    m_dockSplitter->addWidget(m_animationViewerHost);
    // Made in their places: moving a built panel makes Qt restyle every child.
    m_properties = new Properties(m_dockSplitter);
    auto* library = new Library(this);
    m_properties->setLibraryWidget(library);
    hub->libraries().setLibrary(library);
    connect(&hub->libraries(), &LibraryService::itemSaved, library, &Library::addSavedItem);
    connect(&hub->tools(), &ToolService::cancelled, library, &Library::clearSearch);
    setProperties(*hub, m_properties);
    m_statusBar = new StatusBar(this);
    setStatusBar(m_statusBar);
    m_dockSplitter->addWidget(m_properties);
    // The canvas host takes the spare width and Properties keeps its own. Qt stores the factor in
    // the widget's size policy, so it stays with the widget when a panel is later inserted between
    // the two.
    m_dockSplitter->setStretchFactor(0, 1);
    m_dockSplitter->setStretchFactor(1, 0);
    pageLayout->addWidget(m_dockSplitter, 1);
    auto* stopMotionPage = new QWidget(m_workspaceStack);
    stopMotionPage->setObjectName(QStringLiteral("StopMotionPage"));
    // The order gives the page indexes: 0 for animation and 1 for stop motion, the same numbers as
    // those workspace modes. The second page is still empty here.
    m_workspaceStack->addWidget(animationPage);
    m_workspaceStack->addWidget(stopMotionPage);

    m_viewerPane = new QWidget(m_animationViewerHost);
    m_viewerPane->setObjectName(QStringLiteral("ViewerPane"));
    auto* paneLayout = new QVBoxLayout(m_viewerPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    paneLayout->addWidget(m_viewer, 1);

    m_controlsStack = new QStackedWidget(m_viewerPane);
    m_controlsStack->setObjectName(QStringLiteral("ControlsStack"));
    m_controls = new Controls(hub, m_controlsStack);
    m_controls->setObjectName(QStringLiteral("PlaybackControls"));
    m_controlsStack->addWidget(m_controls);
    m_controlsStack->setCurrentWidget(m_controls);
    // A minimum height of at least 1 wins, otherwise the size hint counts: minimum 0 and hint 36
    // give 36. If the hint is not positive either, as with Qt's invalid hint of -1, the height is
    // left unfixed.
    const int controlsHeight = m_controls->minimumHeight() >= 1 ? m_controls->minimumHeight()
                                                                : m_controls->sizeHint().height();
    if (controlsHeight > 0)
        m_controlsStack->setFixedHeight(controlsHeight);
    paneLayout->addWidget(m_controlsStack, 0);

    hostLayout->addWidget(m_viewerPane, 1);

    m_timeline = new Timeline(m_mainSplitter);
    // A splitter takes in a widget as soon as it is made its child, so the timeline may already be
    // inside. Adding a widget again moves it to the end, which settles the order the stretch
    // factors rely on: work area 0, timeline 1.
    m_mainSplitter->addWidget(m_workspaceStack);
    m_mainSplitter->addWidget(m_timeline);
    m_mainSplitter->setStretchFactor(0, 1);
    m_mainSplitter->setStretchFactor(1, 0);
    frameLayout->addWidget(m_mainSplitter, 0);

    setContentsMargins(4, 0, 4, 2);
    setCentralWidget(m_centralFrame);
}

// Index 0 is the program itself, so the search starts at 1. For "app --x a.vxproj b.vxproj" the
// result is "a.vxproj"; a lone "B.VXPROJ" gives an empty string. Whether the file exists is not
// checked here.
QString MainWindow::projectArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].endsWith(QLatin1String(".vxproj"), Qt::CaseSensitive))
            return arguments[i];
    }
    return {};
}

// Without a path the test stops before openProject is called and the flag becomes true; a path
// that opens makes it false.
void MainWindow::openCommandLineProject() {
    const QString path = projectArgument(QCoreApplication::arguments());
    // A project that could not be opened leaves the start-up dialog to offer
    // the next step.
    m_showStartupDialog = path.isEmpty() || !Director::instance()->projectFiles().openProject(path);
}

// "Untitled" is matched exactly and shown as it is. "/work/walk.v2.vxproj" with unsaved changes
// gives "Vexlora - walk*", because the name is cut at the first dot, not the last.
QString MainWindow::windowTitleFor(const QString& projectPath, bool modified) {
    const QString name = projectPath == QLatin1String("Untitled")
                             ? projectPath
                             : QFileInfo(projectPath).fileName().section(QLatin1Char('.'), 0, 0);
    return QStringLiteral("Vexlora - ") + name + (modified ? QStringLiteral("*") : QString());
}

void MainWindow::updateWindowTitle() {
    const Director* hub = Director::instance();
    setWindowTitle(windowTitleFor(hub->projectFiles().getProjectPath(), hub->modified));
}

bool MainWindow::projectHasStopMotionLayer() const {
    const Director* hub = Director::instance();
    // During a character or clip edit the scene's own layers are looked up where they were put
    // aside. The character case is tested first and wins if both flags are set.
    const std::vector<Layer>& layers = hub->characterCommands().characterWorkspaceActive
                                           ? hub->characterCommands().savedAnimationLayers
                                       : hub->clips().clipEditActive
                                           ? hub->clips().clipEditSceneLayers
                                           : hub->layers;
    // Index 0 is a valid find, so the test is for zero or more.
    return StopMotionService::stopMotionLayerIndex(layers) >= 0;
}

// Acts in mode 1 only, so the Character workspace (2) is left alone. The new mode is also written
// to the settings, so that Stop Motion does not remain the stored workspace.
void MainWindow::leaveStopMotionWorkspaceIfUnused() {
    if (projectHasStopMotionLayer() || m_workspaceMode != 1)
        return;
    setWorkspaceMode(0);
    updateSettingInt(QStringLiteral("workspace/mode"), 0);
}

void MainWindow::runDeferredStartup() {
    // Qt does not quit on the last window closing before the event loop runs,
    // so a window closed during start-up would leave the process running.
    if (!isVisible()) {
        QCoreApplication::quit();
        return;
    }
    startUpdateChecker();
    checkOpenGLRequirement();
    // A warning box or the start-up dialog runs its own event loop, in which the application may
    // begin to quit. The state is therefore asked afresh before each following step.
    if (!isApplicationQuitting())
        runStartupPopup();
    if (!isApplicationQuitting())
        Director::instance()->stopMotion().offerCapturesOfEndedRuns();
}

// A failed check only warns; start-up goes on afterwards. Without a canvas there is nothing to
// check.
void MainWindow::checkOpenGLRequirement() {
    if (!m_viewer)
        return;
    QString reason;
    if (!checkOpenGLSupport(m_viewer, &reason))
        reportOpenGLRequired(this, reason);
}

void MainWindow::reportOpenGLRequired(QWidget* parent, const QString& reason) {
    const QString title = tr("OpenGL Required");
    const QString text =
        reason + QStringLiteral("\n\n") +
        tr("Vexlora requires OpenGL 3.2 or newer for drawing, stamp brushes, and export. "
           "The app may not work correctly until your graphics drivers are updated.");
    // Written and flushed before the box, which blocks until it is dismissed; on a headless
    // platform this is the whole report. The temporary UTF-8 arrays live until the end of the
    // statement, so their pointers stay valid for the call.
    std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
    std::fflush(stderr);
    if (!isHeadlessPlatform())
        QMessageBox::warning(parent, title, text);
}
