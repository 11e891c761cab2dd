#include "core/ProjectPalette.h"

#include "core/ProjectPaletteService.h"

ColorPalette& projectPalette() {
    return ProjectPaletteService::instance().projectPalette();
}
