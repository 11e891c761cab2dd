/*
 * Takes the place of the project palette while the object lives: the constructor registers it
 * through setProjectPaletteAccess and the destructor registers null. Adding and updating change
 * the public palette and emit changed(), while applying and unlinking change the one link that
 * serves all targets. Tests can set these fields beforehand and read them, with the log in calls,
 * afterwards.
 */
#pragma once

#include "color/ProjectPaletteAccess.h"

#include <QStringList>

// The project palette as a fake: records what the editors ask of it.
class FakePalette : public ProjectPaletteAccess {
public:
    FakePalette() { setProjectPaletteAccess(this); }
    ~FakePalette() override { setProjectPaletteAccess(nullptr); }

    const ColorPalette& projectPalette() const override { return palette; }
    QString addProjectSwatch(const GradientData& paint, const QString& name) override {
        // The id uses the size before the append, so an empty palette gives new0 and then new1.
        const QString id = QStringLiteral("new%1").arg(palette.swatches.size());
        palette.swatches.append({id, name, paint, ColorSwatch::Linked});
        calls << QStringLiteral("add");
        emit projectPaletteNotifier().changed();
        return id;
    }
    bool updateProjectSwatch(const QString& id, const GradientData& paint,
                             const QString&) override {
        for (ColorSwatch& swatch : palette.swatches)
            if (swatch.id == id)
                swatch.paint = paint;
        calls << QStringLiteral("update %1").arg(id);
        emit projectPaletteNotifier().changed();
        return true;
    }
    // Logs the request only: the swatch stays in the palette and changed() is not emitted.
    bool removeProjectSwatch(const QString& id) override {
        calls << QStringLiteral("remove %1").arg(id);
        return true;
    }
    void applyProjectLinkedSwatch(const QString& id, LinkedColorTarget target) override {
        calls << QStringLiteral("apply %1 %2").arg(id).arg(target);
        link.link(id);
    }
    bool unlinkLinkedColorTarget(LinkedColorTarget) override {
        // Read before unlink() so that the result tells whether there was a link to break.
        const bool was = link.linked;
        link.unlink();
        return was;
    }
    SwatchLink linkedColorTargetLink(LinkedColorTarget) const override { return link; }
    bool linkedColorTargetHasRecipient(LinkedColorTarget target) const override {
        return target != 2;
    }

    ColorPalette palette{QStringLiteral("project"), QStringLiteral("Project Colors"), {}, false};
    SwatchLink link;
    QStringList calls;
};

// Every report of the picker, in order, with its dragging flag where it has one.
