#include "core/figures/StyleService.h"

#include "core/Director.h"

StyleService::StyleService(Director& director)
    : DirectorService(director) {}

StyleService::~StyleService() = default;

void StyleService::setColorChoiceRunner(ColorChoiceRunner runner) {
    m_colorChoiceRunner = std::move(runner);
}
