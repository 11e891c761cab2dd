#include "core/ToolSettingsService.h"

#include "core/Director.h"

ToolSettingsService::ToolSettingsService(Director& director)
    : DirectorService(director) {
    // A colour picked from the canvas becomes the active tool's colour.
    connect(&director, &Director::drawColorChanged, this, &ToolSettingsService::drawColorChanged);
    connect(&director, &Director::drawFillPaintChanged, this,
            &ToolSettingsService::drawFillPaintChanged);
    connect(&director, &Director::polyfillGradientChanged, this,
            &ToolSettingsService::polyfillGradientChanged);
}

ToolSettingsService::~ToolSettingsService() = default;
