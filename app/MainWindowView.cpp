/*
 * Keeps the shell's view switches and the canvas, hub and panels in step. A handler changes the
 * state held by the viewer or the Hub services first and then, where there is a switch to match,
 * writes the result back through showState, which keeps the action's signals quiet so the handler
 * isn't entered twice. Actions are looked up by id when needed, and an id that finds nothing is
 * passed over.
 */
#include "app/MainWindow.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "panels/Properties.h"
#include "project/Backups.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/Timeline.h"
#include "widgets/DeferredIcon.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QSignalBlocker>
#include <QUrl>

namespace {

QAction* findAction(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// Sets a switch's check (and icon) from code without running its handler.
void showState(const char* id, bool checked, const char* icon = nullptr) {
    QAction* action = findAction(id);
    if (!action)
        return;
    // Without the blocker, setChecked would emit toggled and could start the handler that is
    // calling this.
    const QSignalBlocker blocker(action);
    action->setChecked(checked);
    if (icon)
        action->setIcon(deferredIcon(QString::fromLatin1(icon)));
}

} // namespace

// The frame preview and the camera preview exclude each other.
void MainWindow::togglePreview(bool show) {
    m_viewer->showPreviewFrame(show);
    if (show && m_viewer->frameView.cameraPreviewShown)
        m_viewer->showCameraPreview(false);
    showState("frame_preview", show,
              show ? ":/Resources/finalpreviewon.png" : ":/Resources/finalpreview.png");
    // Switching the frame preview off leaves a camera preview that is still showing checked;
    // switching it on always unchecks it.
    showState("camera_preview", !show && m_viewer->frameView.cameraPreviewShown);
}

void MainWindow::toggleCameraPreview(bool show) {
    if (show && m_viewer->frameView.previewFrameShown)
        m_viewer->showPreviewFrame(false);
    m_viewer->showCameraPreview(show);
    showState("frame_preview", false, ":/Resources/finalpreview.png");
    showState("camera_preview", show);
}

void MainWindow::toggleFxPreview(bool show) {
    m_viewer->showFxPreview(show);
    showState("fx_preview", show,
              show ? ":/Resources/fxpreviewon.png" : ":/Resources/fxpreview.png");
}

void MainWindow::dimFills() {
    const QAction* action = findAction("dim_fills");
    // Counts as off when the action isn't found. The flag is set before the invalidation and the
    // repaint, so both work with the new value.
    m_viewer->frameRenderer.translucentFigures = action && action->isChecked();
    m_viewer->invalidateOnionSkins();
    m_viewer->update();
}

void MainWindow::toggleFx() {
    if (m_properties)
        m_properties->toggleFx();
}

void MainWindow::toggleLibrary() {
    if (m_properties)
        m_properties->toggleLibraryTab();
}

void MainWindow::toggleSound() {
    m_soundOn = !m_soundOn;
    if (QAction* mute = findAction("mute"))
        mute->setIcon(deferredIcon(m_soundOn ? QStringLiteral(":/Resources/sound_on.svg")
                                             : QStringLiteral(":/Resources/sound_off.svg")));
}

void MainWindow::toggleLoop() {
    Hub* hub = Hub::instance();
    // The service's flag is the truth: it is flipped first and the switch then copies it.
    hub->playback().loopPlayback = !hub->playback().loopPlayback;
    showState("loop", hub->playback().loopPlayback);
}

void MainWindow::togglePickAcrossLayers() {
    Hub* hub = Hub::instance();
    hub->selection().pickAcrossLayers = !hub->selection().pickAcrossLayers;
    showState("pick_across_layers", hub->selection().pickAcrossLayers);
}

void MainWindow::playFifty() {
    Hub::instance()->playback().playFifty();
}

void MainWindow::takeFocus() {
    // A hidden or disabled viewer can't take the focus, so the window itself takes it then.
    if (m_viewer && m_viewer->isVisible() && m_viewer->isEnabled())
        m_viewer->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    activateWindow();
}

void MainWindow::addFrame() {
    Hub* hub = Hub::instance();
    if (!hub->playback().advancedTimelineActive()) {
        hub->keys().appendFrame(false);
        return;
    }
    // A click past the end of the layer is where the new key goes.
    const int clicked = m_timeline->advancedTimeline()->clickedFrame();
    // With a layer of 10 frames and the playhead at 4, a click on 12 moves the playhead to 12
    // before the key is made. A click on 8 lies inside the layer and moves nothing, nor does a
    // click behind the playhead.
    if (clicked >= hub->frames().getCurrentLayerLength() && hub->playback().playhead < clicked)
        hub->setPlayheadFrame(clicked, true, false);
    hub->keys().newFrame(false, false);
}

void MainWindow::openBackups(bool) {
    const QString folder = backupFolderPath();
    // openUrl returns false when the folder couldn't be opened as a local file; the same text is
    // then tried as a URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        QDesktopServices::openUrl(QUrl(folder, QUrl::TolerantMode));
}
