#include "app/MainWindow.h"

#include "app/UpdateChecker.h"
#include "canvas/Viewer.h"
#include "core/CommandCatalogue.h"
#include "core/Commands.h"
#include "core/Director.h"
#include "geometry/Utilities.h"
#include "stopmotion/StopMotionSession.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>

MainWindow::MainWindow(QWidget* parent)
    : DirectorWindow(parent) {
    m_settings.syncSettings();
    m_settings.writeDefaultSettings();
    m_settings.syncSettings();

    m_viewer = new Viewer(this);
    setCentralWidget(m_viewer);
    createActions();

    Director* director = Director::instance();
    director->viewer = m_viewer;
    director->setMainWindow(this);
    bindDirectorActions();
    director->loadSettings();
    director->refreshFirstThumbnail();
    setWindowTitle(QStringLiteral("Vexlora"));
}

MainWindow::~MainWindow() = default;

void MainWindow::createActions() {
    for (const CommandEntry& entry : commandCatalogue()) {
        auto* action = new QAction(this);
        Commands::instance()->registerAction(action, entry.id, entry.category);
        addAction(action);
    }
}

void MainWindow::bindDirectorActions() {
    Director* director = Director::instance();
    Commands* commands = Commands::instance();
    const auto action = [commands](const char* id) {
        return commands->find(QString::fromLatin1(id));
    };
    // Checkable actions report through triggered, so that a slot that sets
    // its action's checked state from code is not entered a second time.
    const auto onToggle = [&](const char* id, auto slot) {
        QAction* toggle = action(id);
        toggle->setCheckable(true);
        connect(toggle, &QAction::triggered, director, slot);
    };
    onToggle("rule_of_thirds", &Director::toggleRuleOfThirds);
    onToggle("show_overlays", &Director::toggleOverlays);
    onToggle("high_quality", &Director::toggleHighQuality);
    onToggle("toggle_middle_dots", &Director::toggleMiddleDots);
    onToggle("show_dot_handles", &Director::toggleShowDots);
    onToggle("prev_onion", &Director::togglePreviousOnionSkin);
    onToggle("next_onion", &Director::toggleNextOnionSkin);
    onToggle("onion_skin", &Director::setOnionSkinEnabled);
    onToggle("live_physics_debug_overlay", &Director::showLivePhysicsDebugOverlay);
    onToggle("remember_frame_rate", &Director::rememberFrameRate);

    const auto onFlag = [&](const char* id, auto apply) {
        QAction* toggle = action(id);
        toggle->setCheckable(true);
        connect(toggle, &QAction::triggered, this, apply);
    };
    onFlag("loop", [director](bool on) { director->loopPlayback = on; });
    onFlag("mute", [this](bool muted) { m_soundOn = !muted; });
    onFlag("dim_fills", [this](bool on) {
        m_viewer->dimFills = on;
        m_viewer->update();
    });
    onFlag("camera_preview", [this](bool on) {
        m_viewer->cameraPreview = on;
        m_viewer->update();
    });

    const char* const dotModes[] = {"dot_handles_normal", "dot_handles_half", "dot_handles_tiny"};
    for (int mode = 0; mode < 3; ++mode) {
        QAction* dots = action(dotModes[mode]);
        dots->setCheckable(true);
        connect(dots, &QAction::triggered, director,
                [director, mode] { director->setDotDisplayMode(mode); });
    }

    connect(action("play"), &QAction::triggered, director, &Director::togglePlay);
    connect(action("short_play"), &QAction::triggered, director, &Director::shortPlay);
    connect(action("play_fifty"), &QAction::triggered, director, &Director::playFifty);
    connect(action("cancel"), &QAction::triggered, director, &Director::cancel);
    connect(action("new_zelk"), &QAction::triggered, director, &Director::newZelk);
    connect(action("scene_resolution"), &QAction::triggered, director, &Director::sceneResolution);
}

void MainWindow::setWorkspaceMode(int mode) {
    m_workspaceMode = mode;
    StopMotionSession::instance()->setWorkspaceActive(mode == 1);
}

void MainWindow::leaveStopMotionWorkspaceIfUnused() {
    if (m_workspaceMode != 1)
        return;
    for (const Layer& layer : Director::instance()->layers) {
        if (layer.role == 1)
            return;
    }
    setWorkspaceMode(0);
}

void MainWindow::clearTemporaryToolState() {
    m_temporaryTool = -1;
    m_toolBeforeTemporary = -1;
    m_temporaryToolTimer.invalidate();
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
    if (!isApplicationQuitting())
        runStartupPopup();
}

void MainWindow::checkOpenGLRequirement() {
    if (!m_viewer)
        return;
    QString reason;
    if (m_viewer->checkOpenGLSupport(reason))
        return;
    QMessageBox::warning(
        this, tr("OpenGL Required"),
        reason + QStringLiteral("\n\n") +
            tr("Vexlora requires OpenGL 3.2 or newer for drawing, stamp brushes, and export. "
               "The app may not work correctly until your graphics drivers are updated."));
}

void MainWindow::runStartupPopup() {
    m_startupFlowRan = true;
    // The start-up dialog, workspace restore and timeline height join here
    // once those parts of the window exist.
}
