#pragma once

#include "core/HubService.h"

// The drawing tools' colour slots, sizes and options, read from and
// written to the settings; and what the stroke brush panel asks of the
// program, as its BrushPanelServices: the project's brush presets over the
// hub's table, the user's brush library and stamps, the canvas's brush images.
class ToolSettingsService : public HubService, public BrushPanelServices {
    Q_OBJECT

public:
    explicit ToolSettingsService(Hub& hub);
    // The tools' settings and the folders last used are the user's.
    void clearSceneState() override {}
    ~ToolSettingsService() override;

    // ---- The stroke brush panel's services (BrushPanelServices) ----------------------------
    ProjectBrushPresets* projectBrushPresets() override;
    // A preset changed: the project is edited and what was drawn with the
    // brush is built again.
    void markBrushPresetsModified() override;
    BrushLibrary* brushLibrary() override;
    UserStampStore* userStampStore() override;
    // The canvas drops its images of a brush that changed or went away.
    void invalidateBrushTexture(int brushIndex) override;
    void clearStampCache() override;
    QPixmap renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                           const QColor& colour, const QSize& size) override;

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
    // A slot's stroke and fill paints with their swatch links resolved.
    GradientData toolStrokePaint(int slot) const;
    FillPaintData toolFillPaint(int slot) const;
    // The current tool's fill paint, resolved; its stroke and fill links
    // (unlinked for tools without colours).
    FillPaintData currentToolFillPaint() const;
    SwatchLink currentToolStrokeLink() const;
    SwatchLink currentToolFillLink() const;
    void setStabilizationType(int type);
    void updateBrowseFolder(const QString& folder);
    // Where a file dialog opens: the last browse folder while it exists, else
    // the first standard folder that does.
    QString browseStartFolder() const;
    void updateExportFolder(const QString& folder);
    void updateSaveFolder(const QString& folder);
    void applyPickedColor(const QColor& color);
    // A slot's paint on what a tool makes, as swatch links while the slot's
    // colours are linked.
    void applyToolPaintToDrawingStroke(DrawingStroke& stroke, int slot) const;
    void applyToolStrokeColorToFigure(Figure& figure, int slot) const;
    // A figure made of the slot's fills: filled with its fill paint, coloured by
    // the paint's first colour.
    void applyToolFillPaintToFigure(Figure& figure, int slot) const;
    // The slot's colour on the segment; differs marks it as its own colour.
    void applyToolStrokeColorToSegment(Segment& segment, int slot, bool differs) const;
    void applyToolFillColorToSegment(Segment& segment, int slot) const;
    // A figure made by a tool: its thickness, stroke colour, smoothing and brush from the slot.
    void applyToolStyleToFigure(Figure& figure, int slot, double thickness) const;

    // ---- Tool colour links to project swatches (not undoable) ----------------------------
    // The current tool's stroke colour or fill follows the swatch and stores
    // its paint now; false for a tool without colours.
    bool linkCurrentToolColor(bool fill, const QString& swatchId, const GradientData& paint);
    // Ends the link, keeping the stored colour; false for a tool without colours.
    bool unlinkCurrentToolColor(bool fill);
    // The tool slots linked to the swatch take its new paint.
    void refreshLinkedToolColors(const QString& swatchId, const GradientData& paint);
    // The tool bar's colour buttons, when the current tool has colours.
    void refreshToolColorBar();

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

public slots:
    // ---- Colours of the drawing tools --------------------------------------------------------
    // Each writes the active tool's colour slot and persists it; none
    // touches the scene. A stroke colour or a whole fill unlinks its
    // swatch; a fill colour or gradient keeps the link.
    void drawColorChanged(QColor value);
    void drawFillColorChanged(QColor value);
    void drawFillGradientChanged(GradientData gradient);
    void drawFillPaintChanged(FillPaintData paint);
    void drawFillToggled(bool value);
    // The fill tool's colour or gradient: into its slot while no polyfill is
    // selected, else onto the selected polyfill.
    void topBarPolyfillColorChanged(QColor value);
    void polyfillGradientChanged(GradientData gradient);

    // ---- Tool options -----------------------------------------------------------------------
    // Each stores the option where the current tool reads it, clamped to its
    // range (or replaced by its fallback), and writes it to the settings
    // unless a slider is still being dragged.
    void topBarThicknessChanged(double value, bool dragging);
    void topBarPrecisionChanged(double value, bool dragging);
    void topBarStrokeSmoothingChanged(double value, bool dragging);
    void topBarStabilizationChanged(double value, bool dragging);
    void topBarStaticChanged(bool value);
    void topBarPressureChanged(bool value);
    void topBarDrawBehindChanged(bool value);
    void topBarBrushTextureChanged(StrokeBrushSettings brush);
    void topBarEraserModeChanged(int mode);
    void topBarEraserStabilizationChanged(double value, bool dragging);
    void topBarIkChainLengthChanged(double value, bool dragging);
    void topBarCharacterPlaceholderReachChanged(double value, bool dragging);
    void topBarDrawSnapChanged(bool value);
    void topBarDrawSnapRadiusChanged(double value, bool dragging);
    void topBarBucketHoleChanged(bool value);
    void topBarBucketHairlinesChanged(bool value);
    void topBarBucketGapSizeChanged(double value, bool dragging);
    void topBarShapePointRoundingChanged(double value, bool dragging);
    void topBarShapeStarPointsChanged(double value, bool dragging);
    void topBarShapeStarIndentChanged(double value, bool dragging);
    void penAutoCurveToggled(bool value);
    void penAutoCurveStrengthChanged(double value, bool dragging);
    void topBarMoveDragModeChanged(int index);

public:
    bool saveUserTileTextures();
    bool saveFillTextureLibrary();
};
