/*
 * Creates reference players as children of the main window and keeps them in m_referenceWindows
 * from before their load dialog until they close. One stored geometry serves them all: it is
 * written when a player closes, or from the last listed one at teardown, and read for the next one
 * opened.
 */
#include "app/MainWindow.h"

#include "stopmotion/reference/ReferenceWindow.h"

namespace {
const QString referenceGeometryKey = QStringLiteral("reference/floatgeometry");
} // namespace

void MainWindow::openReferenceWindow() {
    auto* player = new ReferenceWindow(this);
    const QByteArray geometry = m_settings.getSettingValue(referenceGeometryKey).toByteArray();
    if (!geometry.isEmpty())
        player->restoreGeometry(geometry);
    // Each further player opens a step below and right of the last.
    const int open = int(m_referenceWindows.size());
    // Counted before the append, so the first player stays at the restored place and the third
    // moves 56 pixels each way.
    if (open > 0)
        player->move(player->pos() + QPoint(28 * open, 28 * open));
    m_referenceWindows.append(player);
    connect(player, &ReferenceWindow::closeRequested, this,
            [this, player] { closeReferenceWindow(player); });
    if (!player->loadReferenceFromDialog()) {
        m_referenceWindows.removeAll(player);
        player->deleteLater();
    }
}

void MainWindow::closeReferenceWindow(ReferenceWindow* player) {
    setSettingValue(referenceGeometryKey, player->saveGeometry());
    syncSettings();
    player->reset();
    m_referenceWindows.removeAll(player);
    player->hide();
    // The player's own closeRequested signal leads here, so deletion waits for the event loop.
    player->deleteLater();
}

void MainWindow::releaseReferenceWindows() {
    if (!m_referenceWindows.isEmpty()) {
        if (ReferenceWindow* last = m_referenceWindows.last())
            setSettingValue(referenceGeometryKey, last->saveGeometry());
        for (ReferenceWindow* player : m_referenceWindows) {
            if (player) {
                player->reset();
                player->deleteLater();
            }
        }
        m_referenceWindows.clear();
    }
    removeThisRunsReferenceFolder();
}
