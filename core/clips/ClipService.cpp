#include "core/clips/ClipService.h"

#include "core/Director.h"

ClipService::ClipService(Director& director)
    : DirectorService(director)
    , m_messageRunner(showPlainMessageBox) {}

ClipService::~ClipService() = default;

void ClipService::setMessageRunner(MessageRunner runner) {
    m_messageRunner = runner ? std::move(runner) : MessageRunner(showPlainMessageBox);
}

void ClipService::showMessage(const QString& text, const QString& title) const {
    m_messageRunner(text, title);
}
