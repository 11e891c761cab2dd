// The clip service and the runner that shows its messages.
#include "core/clips/ClipService.h"

#include "core/Hub.h"

// Sets up the clip service, resets its editing state for a new scene and passes messages to a
// replaceable runner.
ClipService::ClipService(Hub& hub)
    : HubService(hub)
    , m_composition(hub)
    , m_messageRunner(showPlainMessageBox) {}

ClipService::~ClipService() = default;

void ClipService::clearSceneState() {
    clipEditActive = false;
    editedClipId = -1;
    clipIdFloor = 0;
    clipEditSceneLayers.clear();
    clipEditStack.clear();
    pendingBlankClipPlacement = {};
    pendingSegmentAssignment = {};
}

void ClipService::setMessageRunner(MessageRunner runner) {
    // An empty runner falls back to the real box, since showMessage calls the runner without
    // checking it.
    m_messageRunner = runner ? std::move(runner) : MessageRunner(showPlainMessageBox);
}

void ClipService::showMessage(const QString& text, const QString& title) const {
    m_messageRunner(text, title);
}
