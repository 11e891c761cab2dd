/*
 * Fetches the palette from the hub's palette service by reference.
 */
#include "core/ProjectPalette.h"

#include "core/Hub.h"
#include "core/ProjectPaletteService.h"

ColorPalette& projectPalette() {
    return Hub::instance()->palette().projectPalette();
}
