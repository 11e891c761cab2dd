#include "app/MainWindow.h"

#include "app/TitleBar.h"
#include "app/UpdateChecker.h"
#include "audio/AudioRecordingPopup.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "morphs/MorphsPanel.h"
#include "motion/MotionPanel.h"
#include "motion/MotionService.h"
#include "panels/KeyframeCaddyPanel.h"
#include "panels/StatusBar.h"
#include "panels/TopBar.h"
#include "project/ProjectFileService.h"
#include "widgets/ProjectPrompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>

void MainWindow::buildTitleBarCluster() {
    m_rightCluster = new TitleBarRightCluster(this);
    m_exportPill = new TitleBarPillButton(m_rightCluster);
    m_rightCluster->addClusterWidget(m_exportPill);
    connect(m_exportPill, &QAbstractButton::clicked, this, [] {
        if (QAction* exportAnimation =
                Commands::instance()->find(QStringLiteral("export_animation")))
            exportAnimation->activate(QAction::Trigger);
    });
}

void MainWindow::setVisible(bool visible) {
    if (visible)
        installTitleBarHost();
    DirectorWindow::setVisible(visible);
}

void MainWindow::installTitleBarHost() {
    QWidget* hosted = m_rightCluster;
    if (!hosted || m_titleBarInstalled)
        return;
    QMenuBar* menuBar = m_topBar ? m_topBar->detachMenuBar() : nullptr;
    if (installWindowsTitleBar(this, hosted, menuBar)) {
        m_titleBarInstalled = true;
        return;
    }
    // Without a title bar the cluster sits atop the central area.
    if (m_topBar)
        m_topBar->reattachMenuBar();
    QWidget* central = centralWidget();
    auto* column = central ? qobject_cast<QVBoxLayout*>(central->layout()) : nullptr;
    if (!column)
        return;
    if (column->indexOf(hosted) < 0) {
        hosted->setParent(central);
        column->insertWidget(0, hosted, 0, Qt::AlignHCenter);
    }
    hosted->show();
}

void MainWindow::detachTitleBar() {
    removeWindowsTitleBar(this, m_rightCluster);
    if (m_topBar)
        m_topBar->reattachMenuBar();
    m_titleBarInstalled = false;
}

bool MainWindow::askSaveBeforeLeaving(const QString& text) {
    Hub* hub = Hub::instance();
    ProjectPrompt prompt;
    prompt.kind = ProjectPrompt::SaveChanges;
    prompt.title = QStringLiteral("Vexlora");
    prompt.text = text;
    switch (hub->projectFiles().runProjectPrompt(prompt).choice) {
    case ProjectPromptAnswer::Save:
        // During the play loop the save waits for the loop's end; the window
        // closes again once it has been written.
        if (hub->playback().inPlayLoop)
            hub->projectFiles().pendingCloseAfterSave = m_closingForGood;
        return hub->projectFiles().save();
    case ProjectPromptAnswer::Discard:
        return true;
    case ProjectPromptAnswer::Cancel:
        break;
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Floating panels come back where they were; docked ones keep the place
    // they had when they last floated.
    if (m_framePicker && !m_framePicker->isDocked())
        storeFloatGeometry(m_framePicker, QStringLiteral("caddy/floatgeometry"));
    if (m_morphsPanel && !m_morphsPanel->isDocked())
        storeFloatGeometry(m_morphsPanel, QStringLiteral("morphs/floatgeometry"));
    if (m_motionPanel)
        storeFloatGeometry(m_motionPanel, QStringLiteral("motion/floatgeometry"));
    Hub* hub = Hub::instance();
    if (hub->playback().playing)
        hub->playback().stopPlaying();
    // A running take ends as Stop ends it, keys and voice, so that the save
    // question covers it and its voice no longer needs its temporary file.
    MotionService& motion = hub->motion();
    if (motion.isMotionRecording() || motion.isMotionCountdownRunning())
        motion.setMotionRecording(false);
    // A close while a save is being waited for is refused, never nested.
    if (hub->projectFiles().saveInProgress()) {
        m_statusBar->showMessage(tr("Saving… close again once the save has finished."), 4000);
        event->ignore();
        setApplicationQuitting(false);
        return;
    }
    bool accept = m_forceClose || !hub->modified;
    if (!accept) {
        m_closingForGood = true;
        accept = askSaveBeforeLeaving(tr("Save before closing?\n"));
        m_closingForGood = false;
    }
    if (!accept) {
        event->ignore();
        setApplicationQuitting(false);
        reshowCheckedFloatingPanels();
        return;
    }
    // A voice take is kept only by its dialog's Save and Insert: a take still
    // recording goes as the dialog's own close drops it, before this run's
    // cache folder, which it writes into, is removed.
    for (AudioRecordingPopup* recorder : findChildren<AudioRecordingPopup*>())
        recorder->reject();
    detachTitleBar();
    event->accept();
}

void MainWindow::onCheckForUpdates(bool) {
    checkForUpdatesWithUi(this);
}

bool MainWindow::promptSaveBeforeUpdate() {
    Hub* hub = Hub::instance();
    if (hub->playback().playing)
        hub->playback().stopPlaying();
    m_updateApprovedAt = hub->editCount;
    if (!hub->modified)
        return true;
    const bool approved = askSaveBeforeLeaving(tr("Save before installing the update?\n"));
    m_updateApprovedAt = hub->editCount;
    return approved;
}

void MainWindow::quitForUpdate() {
    // Work changed after the user agreed is asked about again, never dropped.
    Hub* hub = Hub::instance();
    m_forceClose = !hub->modified || hub->editCount == m_updateApprovedAt;
    if (!close()) {
        m_forceClose = false;
        return;
    }
    QCoreApplication::quit();
}

QWidget* MainWindow::titleBarCluster() const {
    return m_rightCluster;
}
