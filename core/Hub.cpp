// The hub's making, kept where every service it owns is known, with the
// group cache drop and the optional warnings whose answer the settings keep.
#include "core/Director.h"

#include "core/DirectorWindow.h"
#include "core/DisplayService.h"
#include "core/ImportExportService.h"
#include "core/OptionalWarning.h"
#include "core/ProjectPaletteService.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"
#include "settings/SettingsStore.h"

// The hub owns every service, so it is made and unmade where they are all known.
Hub::Hub()
    : m_warningRunner(showOptionalWarningBox) {}

Hub::~Hub() = default;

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
