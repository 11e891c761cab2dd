#pragma once

#include "core/DirectorService.h"

// The drawing tools' colour slots, sizes and options, read from and
// written to the settings.
class ToolSettingsService : public DirectorService {
    Q_OBJECT

public:
    explicit ToolSettingsService(Director& director);
    ~ToolSettingsService() override;

    // ---- Drawing-tool settings ---------------------------------------------------------------
    static int toolColorSlotIndex(int toolId);
    // Slot 0 for an index outside 1..6.
    const ToolColorSlot& toolColorSlot(int index) const;
    ToolColorSlot& toolColorSlot(int index);
    const ToolColorSlot& activeToolColorSlot() const;
    void loadToolSlots();
    void loadToolColorSlot(const SettingsStore* store, int slot, ToolColorSlot& target,
                           const ToolColorSlot& fallback);
    void loadToolDrawingSettings(const SettingsStore* store, int slot, ToolColorSlot& target,
                                 const ToolColorSlot& fallback);
    // Writes a slot's keys and syncs the settings file once.
    void persistToolSettings(int slot, bool includeDrawingSettings);
    double getToolThickness() const;
    QColor getToolColor() const;
    FillPaintData getToolFillPaint() const;
    double getToolPrecision() const;
    int getToolStabilization() const;
    bool getToolPressureEnabled() const;
    void setStabilizationType(int type);
    void setTopBar(TopBar* bar);
    void updateBrowseFolder(const QString& folder);
    void updateExportFolder(const QString& folder);
    void updateSaveFolder(const QString& folder);
    void applyPickedColor(const QColor& color);

    std::array<ToolColorSlot, toolColorSlotCount> toolColorSlots;
    std::array<SwatchLink, toolColorSlotCount> toolStrokeLinks;
    std::array<SwatchLink, toolColorSlotCount> toolFillLinks;
    QColor polyfillColor{0, 100, 200};
    // Further options of the drawing tools, read from the settings at start.
    double eraserThickness = 24.0;
    double sculptThickness = 40.0;
    double sculptStrength = 8.0;
    int eraserMode = 5;
    int eraserStabilization = 20;
    bool eraserPressure = true;
    bool stringStabilization = false;
    bool snapEnabled = false;
    int snapRadius = 16;
    int sculptMode = 0;
    double widthThickness = 40.0;
    double widthStrength = 8.0;
    int ikChainLength = 2;
    int placeholderReach = 100;
    bool bucketHoles = false;
    bool bucketHairlines = false;
    double bucketGapSize = 0.0;
    double shapePointRounding = 100.0;
    int starPoints = 5;
    double starIndent = 62.0;
    // Folders the file dialogs start in.
    QString lastBrowseFolder;
    QString lastExportFolder;
    QString lastSaveFolder;

public:
    bool saveUserTileTextures();
    bool saveFillTextureLibrary();
};
