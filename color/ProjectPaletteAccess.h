#pragma once

#include "model/ColorPalette.h"
#include "model/SwatchLink.h"

#include <QObject>

// What a colour editor works on, by number: 0 the stroke colour (segment,
// figure or tool), 1 the fill (figure or tool), 2 a segment gradient, 3 a
// segment fill colour, 4 and 5 the selected polyfill's fill and stroke, 6 the
// background key, 7 and 8 the active drawing stroke's colour and fill, 9 and
// 10 a text figure's colour gradient and outline, 11 and 12 the current
// tool's stroke and fill, 13 the active effect colour.
using LinkedColorTarget = int;

// What the colour editors use of the project palette, which the document
// keeps above them; the owner of the palette registers itself.
class ProjectPaletteAccess {
public:
    virtual ~ProjectPaletteAccess() = default;
    virtual const ColorPalette& projectPalette() const = 0;
    virtual QString addProjectSwatch(const GradientData& paint, const QString& name) = 0;
    virtual bool updateProjectSwatch(const QString& id, const GradientData& paint,
                                     const QString& name) = 0;
    virtual bool removeProjectSwatch(const QString& id) = 0;
    virtual void applyProjectLinkedSwatch(const QString& id, LinkedColorTarget target) = 0;
    virtual bool unlinkLinkedColorTarget(LinkedColorTarget target) = 0;
    virtual SwatchLink linkedColorTargetLink(LinkedColorTarget target) const = 0;
    // Whether applying a swatch to the target would reach anything now.
    virtual bool linkedColorTargetHasRecipient(LinkedColorTarget target) const = 0;
};

// Null until the owner registers; editors then offer no project colours.
ProjectPaletteAccess* projectPaletteAccess();
void setProjectPaletteAccess(ProjectPaletteAccess* access);

// Tells the palette views that the project palette changed.
class ProjectPaletteNotifier : public QObject {
    Q_OBJECT

signals:
    void changed();
};
ProjectPaletteNotifier& projectPaletteNotifier();
