/*
 * Shows the settings and about dialogs, each built at its first opening and reused afterwards, and
 * refreshes the tooltips that depend on shortcuts.
 */
#include "app/MainWindow.h"

#include "app/ModalDialogs.h"
#include "core/Commands.h"
#include "morphs/MorphsPanel.h"
#include "panels/AboutPopup.h"
#include "panels/Properties.h"
#include "panels/SettingsWindow.h"
#include "panels/ShortcutStore.h"

void MainWindow::showSettings(bool) {
    if (!m_settingsWindow)
        m_settingsWindow = new SettingsWindow(this);
    // Tooltips are rebuilt only after acceptance, while the morphs panel is refreshed after a
    // cancel too.
    if (runModalDialog(*m_settingsWindow) == QDialog::Accepted)
        refreshShortcutTooltips();
    if (m_morphsPanel)
        m_morphsPanel->refresh();
}

void MainWindow::showShortcutPopup(bool) {
    if (!m_settingsWindow)
        m_settingsWindow = new SettingsWindow(this);
    // The page is chosen before the modal run, and showSettings then reuses this same window.
    m_settingsWindow->setStartCategory(SettingsWindow::ShortcutsPage);
    showSettings();
}

void MainWindow::onAbout(bool) {
    // Its licence texts are read at the first opening, not at start.
    if (!m_aboutPopup)
        m_aboutPopup = new AboutPopup(this);
    runModalDialog(*m_aboutPopup);
}

void MainWindow::refreshShortcutTooltips() {
    ShortcutStore::refreshActionTooltips(Commands::instance()->allActions());
    ShortcutStore::syncToolButtonTooltips(this);
    if (m_properties)
        m_properties->updateLiveDynamicsTooltip();
}
