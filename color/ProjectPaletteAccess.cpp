/*
 * Keeps one process-wide pointer to the palette access, not owned here, and one notifier built on
 * its first use.
 */
#include "color/ProjectPaletteAccess.h"

namespace {
ProjectPaletteAccess* registeredAccess = nullptr;
} // namespace

ProjectPaletteAccess* projectPaletteAccess() {
    return registeredAccess;
}

void setProjectPaletteAccess(ProjectPaletteAccess* access) {
    registeredAccess = access;
}

ProjectPaletteNotifier& projectPaletteNotifier() {
    static ProjectPaletteNotifier notifier;
    return notifier;
}
