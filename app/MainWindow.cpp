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
#include <QIcon>
#include <QKeySequence>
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
    m_viewer->director = director;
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
        m_viewer->translucentFigures = on;
        m_viewer->invalidateOnionSkins();
        m_viewer->update();
    });
    onFlag("camera_preview", [this](bool on) { m_viewer->showCameraPreview(on); });

    const char* const dotModes[] = {"dot_handles_normal", "dot_handles_half", "dot_handles_tiny"};
    for (int mode = 0; mode < 3; ++mode) {
        QAction* dots = action(dotModes[mode]);
        dots->setCheckable(true);
        connect(dots, &QAction::triggered, director,
                [director, mode] { director->setDotDisplayMode(mode); });
    }

    // The time-axis commands: text, tooltip, default shortcuts and handler.
    struct TimeCommand {
        const char* id;
        const char* text;
        const char* tooltip;
        QList<QKeySequence> shortcuts;
        void (Director::*slot)();
    };
    const TimeCommand timeCommands[] = {
        {"first_frame", QT_TR_NOOP("First Frame"), nullptr,
         {QKeySequence(Qt::CTRL | Qt::Key_Comma), QKeySequence(Qt::Key_Home)},
         &Director::firstFrame},
        {"last_frame", QT_TR_NOOP("Last Frame"), nullptr,
         {QKeySequence(Qt::CTRL | Qt::Key_Period), QKeySequence(Qt::Key_End)},
         &Director::lastFrame},
        {"prev_frame", QT_TR_NOOP("Previous Frame"), nullptr, {QKeySequence(Qt::Key_Comma)},
         &Director::prevFrame},
        {"next_frame", QT_TR_NOOP("Next Frame"), nullptr, {QKeySequence(Qt::Key_Period)},
         &Director::nextFrame},
        {"prev_keyframe", QT_TR_NOOP("Previous Keyframe"),
         QT_TR_NOOP("Previous Keyframe on Active Layer (Alt+,)"),
         {QKeySequence(Qt::ALT | Qt::Key_Comma)}, &Director::prevKeyframe},
        {"next_keyframe", QT_TR_NOOP("Next Keyframe"),
         QT_TR_NOOP("Next Keyframe on Active Layer (Alt+.)"),
         {QKeySequence(Qt::ALT | Qt::Key_Period)}, &Director::nextKeyframe},
        {"select_all_frames", QT_TR_NOOP("Select All Frames"),
         QT_TR_NOOP("Select All Frames (Shift + A)"), {QKeySequence(Qt::SHIFT | Qt::Key_A)},
         &Director::selectAllFrames},
        {"select_frames_to_beginning", QT_TR_NOOP("Select Frames To Beginning"), nullptr,
         {QKeySequence(QStringLiteral("Ctrl+Shift+,"))}, &Director::selectFramesToBeginning},
        {"select_frames_to_end", QT_TR_NOOP("Select Frames To End"), nullptr,
         {QKeySequence(QStringLiteral("Ctrl+Shift+."))}, &Director::selectFramesToEnd},
        {"add_selection_backward", QT_TR_NOOP("Select Previous"), nullptr,
         {QKeySequence(Qt::SHIFT | Qt::Key_Comma)}, &Director::addSelectionBackward},
        {"add_selection_forward", QT_TR_NOOP("Select Next"), nullptr,
         {QKeySequence(Qt::SHIFT | Qt::Key_Period)}, &Director::addSelectionForward},
    };
    for (const TimeCommand& command : timeCommands) {
        QAction* timeAction = action(command.id);
        timeAction->setText(tr(command.text));
        if (command.tooltip)
            timeAction->setToolTip(tr(command.tooltip));
        timeAction->setShortcuts(command.shortcuts);
        connect(timeAction, &QAction::triggered, director, command.slot);
    }
    action("first_frame")->setIcon(QIcon(QStringLiteral(":/Resources/jumpstart.svg")));
    action("last_frame")->setIcon(QIcon(QStringLiteral(":/Resources/jumpend.svg")));
    action("prev_keyframe")->setAutoRepeat(true);
    action("next_keyframe")->setAutoRepeat(true);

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
    if (Viewer::checkOpenGLSupport(m_viewer, &reason))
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
