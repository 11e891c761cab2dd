/*
 * Copies the global project palette on construction and writes it back on destruction; the static
 * helpers in between edit the live palette, not the saved copy.
 */
#pragma once

#include "core/ProjectPalette.h"
#include "model/ColorPalette.h"

// Restores the project palette when a test that edits it ends.
class ProjectPaletteGuard {
public:
    ProjectPaletteGuard()
        : saved(projectPalette()) {}
    ~ProjectPaletteGuard() { projectPalette() = saved; }
    // A copied guard would write a saved palette back a second time.
    ProjectPaletteGuard(const ProjectPaletteGuard&) = delete;
    ProjectPaletteGuard& operator=(const ProjectPaletteGuard&) = delete;

    static void addSwatch(const QString& id, const GradientData& paint) {
        projectPalette().swatches.append({id, id, paint, ColorSwatch::Linked});
    }
    static void removeSwatch(const QString& id) {
        projectPalette().swatches.removeIf([&](const ColorSwatch& s) { return s.id == id; });
    }

private:
    ColorPalette saved;
};
