#pragma once

#include "assets/StrokeBrushSettingsXml.h"

#include <QColor>
#include <QPixmap>
#include <QSize>

class BrushLibrary;
class UserStampStore;

// What the stroke brush panel needs of the hub: the open
// project's brush settings per index, the user's preset library and stamp
// store, and the canvas's brush caches and GPU previews. The hub's tool
// settings service is such a subclass and is installed with
// setBrushPanelServices; the rules below on brush presets are its own.
// Until one is installed the panel keeps its edits in a table of its own,
// and no library, store or canvas exists. GUI thread only.
class BrushPanelServices {
public:
    virtual ~BrushPanelServices() = default;

    // The open project's stored brush settings; null while no project is open.
    virtual ProjectBrushPresets* projectBrushPresets() { return nullptr; }
    // A preset of the table above changed.
    virtual void markBrushPresetsModified() {}
    virtual BrushLibrary* brushLibrary() { return nullptr; }
    virtual UserStampStore* userStampStore() { return nullptr; }
    // The canvas's preview of a brush; a null pixmap without a canvas.
    virtual QPixmap renderStrokeBrushPickerPreview(const StrokeBrushSettings&, const QColor&,
                                                   const QSize&) {
        return {};
    }
    // Drop the canvas's cached images of a brush that changed or went away.
    virtual void invalidateBrushTexture(int) {}
    virtual void clearStampCache() {}

    // The brush as the project has it: its stored settings, else the preset a
    // shipped pack registered for the index, else the bare index.
    StrokeBrushSettings strokeBrushForId(int brushIndex);
    // Stores the settings as the project's preset of their index (removed when
    // no override is set); marks the project modified when that changed it.
    void setStrokeBrushPreset(const StrokeBrushSettings& settings);
    void clearStrokeBrushPreset(int brushIndex);
    bool saveStrokeBrushLibrary();
    bool saveUserStamps();
};

BrushPanelServices& brushPanelServices();
// Null brings back the stand-alone services.
void setBrushPanelServices(BrushPanelServices* services);
