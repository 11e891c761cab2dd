#include "core/figures/StyleService.h"

#include "core/Hub.h"

StyleService::StyleService(Hub& director)
    : DirectorService(director) {}

StyleService::~StyleService() = default;

void StyleService::setColorChoiceRunner(ColorChoiceRunner runner) {
    m_colorChoiceRunner = std::move(runner);
}
