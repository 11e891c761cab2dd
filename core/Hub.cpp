#include "core/Director.h"

#include "core/DirectorWindow.h"
#include "core/OptionalWarning.h"
#include "settings/SettingsStore.h"

Hub* Hub::instance() {
    return Director::instance();
}

Director& Hub::asDirector() {
    return static_cast<Director&>(*this);
}

void Hub::clearGroupCache() {
    groupFrameCache.clear();
    ++groupsRevision;
}

void Hub::setWarningRunner(OptionalWarningRunner runner) {
    m_warningRunner = runner ? std::move(runner) : OptionalWarningRunner(showOptionalWarningBox);
}

void Hub::showOptionalWarning(const QString& settingsKey, const QString& title,
                              const QString& text) {
    // The choice lives in the settings file, so without a window there is no
    // one to ask and nowhere to keep the answer.
    if (!mainWindow || mainWindow->settings().getSettingBool(settingsKey))
        return;
    if (m_warningRunner(mainWindow, title, text))
        mainWindow->settings().updateSettingBool(settingsKey, true);
}
