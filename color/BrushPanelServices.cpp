// What the stroke brush panel asks of the program (a stand-in without one):
// the brush of an id, its presets, and saving the brush library and stamps.
#include "color/BrushPanelServices.h"

#include "assets/BrushLibrary.h"
#include "assets/UserStampStore.h"
#include "brushes/BrushCatalogue.h"

namespace {

// Without a Director the panel still remembers its edits per brush index for
// the session.
class StandAloneServices : public BrushPanelServices {
public:
    ProjectBrushPresets* projectBrushPresets() override { return &m_table; }

private:
    ProjectBrushPresets m_table;
};

BrushPanelServices*& installed() {
    static BrushPanelServices* services = nullptr;
    return services;
}

} // namespace

StrokeBrushSettings BrushPanelServices::strokeBrushForId(int brushIndex) {
    if (brushIndex < 0)
        return StrokeBrushSettings(0);
    if (const ProjectBrushPresets* table = projectBrushPresets();
        table && table->contains(brushIndex))
        return table->value(brushIndex);
    StrokeBrushSettings settings(brushIndex);
    findPackBrushPreset(brushIndex, settings);
    return settings;
}

void BrushPanelServices::setStrokeBrushPreset(const StrokeBrushSettings& settings) {
    ProjectBrushPresets* table = projectBrushPresets();
    if (!table || settings.brushIndex < 0)
        return;
    const StrokeBrushSettings before = projectBrushPreset(*table, settings.brushIndex);
    storeProjectBrushPreset(*table, settings);
    if (!(projectBrushPreset(*table, settings.brushIndex) == before))
        markBrushPresetsModified();
}

void BrushPanelServices::clearStrokeBrushPreset(int brushIndex) {
    ProjectBrushPresets* table = projectBrushPresets();
    if (table && removeProjectBrushPreset(*table, brushIndex))
        markBrushPresetsModified();
}

bool BrushPanelServices::saveStrokeBrushLibrary() {
    BrushLibrary* library = brushLibrary();
    return library && library->save();
}

bool BrushPanelServices::saveUserStamps() {
    UserStampStore* store = userStampStore();
    return store && store->saveUserStamps();
}

BrushPanelServices& brushPanelServices() {
    static StandAloneServices standAlone;
    BrushPanelServices* services = installed();
    return services ? *services : standAlone;
}

void setBrushPanelServices(BrushPanelServices* services) {
    installed() = services;
}
