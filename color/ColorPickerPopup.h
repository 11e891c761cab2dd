#pragma once

#include "color/ProjectPaletteAccess.h"
#include "model/FillPaintData.h"
#include "model/GradientData.h"
#include "model/StrokeBrushSettings.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>

#include <functional>

class AngleWheelWidget;
class BrushPanelDialogs;
class FillTextureGridCellWidget;
class GradientStopRampWidget;
class HueSliderWidget;
class PalettePanelWidget;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class QToolButton;
class SaturationValuePicker;
class SliderEdit;
class StrokeBrushPanelWidget;
class QVBoxLayout;
struct FillTexturePreset;

// The one colour editor: a paint (solid, gradient, fill texture) edited with
// a saturation/value square, a hue strip, an alpha slider, a hex field and a
// stop ramp, with the palettes underneath and the stroke-brush page beside.
// Every user edit is reported with a dragging flag (at most every 32 ms while
// a control is held, then once with dragging false); what openers load is
// never reported back. It knows which colour it edits, so it shows and breaks
// that colour's link to a project swatch.
class ColorPickerPopup : public QFrame {
    Q_OBJECT

public:
    struct ConstructionOptions {
        bool showPalettePanel = true;
        // A bare editor inside the swatch editor: no title, mode bar,
        // gradient rows or pages; never shows links or edits swatches inline.
        bool swatchEditor = false;
        // Inside another widget: no window, never closes by itself.
        bool embedded = false;
    };
    // Which parts of the picker an opener offers.
    struct ModeOptions {
        bool showModeBar = true;
        bool allowGradient = true;
        bool allowTexture = false;
        bool showAngleControl = true;
        // 0 none, 1 fill texture, 2 stroke brush.
        int extraPage = 0;
    };

    explicit ColorPickerPopup(QWidget* parent = nullptr);
    ColorPickerPopup(QWidget* parent, ConstructionOptions options);
    ~ColorPickerPopup() override;

    const ConstructionOptions& constructionOptions() const { return m_construction; }
    bool isEmbedded() const { return m_construction.embedded; }

    // None of these reports anything.
    void setGradient(const GradientData& paint);
    void setFillPaint(const FillPaintData& paint);
    void setModeOptions(const ModeOptions& options);
    const ModeOptions& modeOptions() const { return m_modeOptions; }
    void setSelectedStopIndex(int index);
    int selectedStopIndex() const { return m_selectedStop; }
    void setLinkedColorTarget(LinkedColorTarget target);
    LinkedColorTarget linkedColorTarget() const { return m_linkTarget; }
    void setPinVisible(bool visible);
    bool isPinVisible() const;
    bool isPinned() const { return m_pinned; }
    void setStrokeBrushSettings(const StrokeBrushSettings& settings);
    StrokeBrushSettings strokeBrushSettings() const { return m_strokeBrush; }
    // Built on first use.
    StrokeBrushPanelWidget* strokeBrushPanel();

    const GradientData& gradient() const { return m_paint.paint; }
    const FillPaintData& fillPaint() const { return m_paint; }
    // The gradient shown, for the palette panel.
    GradientData currentPaint() const { return m_paint.paint; }

    // The rows are made before the first show.
    void setVisible(bool visible) override;
    // Refreshes the title, moves to the point kept on screen and shows.
    void showAt(const QPoint& globalPosition);
    // One hold per dialog or menu the picker opens; it does not close by
    // itself while one is held, but steps aside while a dialog shows and
    // comes back when the last hold ends. No effect on an embedded picker.
    void beginCloseHold();
    void endCloseHold();
    int closeHoldCount() const { return m_closeHolds; }
    void closePopup();

    // Cleared, no paint signal goes out and the title shows no link.
    bool liveUpdates = true;

    // ---- Eyedropper and inline swatch editing ------------------------------------------------
    void startEyeDropper();
    // The same on a picker that stays hidden; the colour arrives as signals.
    void startDetachedEyeDropper();
    void stopEyeDropper(bool commit);
    bool isEyedropperActive() const { return m_eyedropperActive; }
    // The colour under a screen point, opaque; invalid where nothing is
    // readable or the pixel is (nearly) transparent.
    QColor sampleScreenColor(const QPoint& global) const;
    // A sampled pixel made opaque: a translucent pixel is un-premultiplied,
    // alpha 8 or less gives nothing.
    static QColor normalizedSample(const QColor& pixel);
    bool isInlineEditActive() const { return m_inlineEditActive; }
    // Pen presses: pickers a press lands outside of close; a running
    // eyedropper takes the press (1 tip, 2 barrel, 4 eraser) and says so.
    static void closePickersOutside(const QPoint& global);
    static bool eyedropperPenPress(const QPoint& global, int button);

    // ---- Parts, for the palette panel and tests ----------------------------------------------
    QLabel* titleLabel() const { return m_title; }
    QToolButton* unlinkButton() const { return m_unlink; }
    QLineEdit* hexField() const { return m_hex; }
    QSlider* alphaSlider() const { return m_alpha; }
    SaturationValuePicker* saturationValuePicker() const { return m_square; }
    HueSliderWidget* hueSlider() const { return m_hue; }
    GradientStopRampWidget* stopRamp() const { return m_ramp; }
    QToolButton* modeButton(int mode) const;
    QToolButton* eyedropperButton() const { return m_eyedropper; }
    PalettePanelWidget* palettePanel() const { return m_palettePanel; }
    // Null until the first inline edit.
    QWidget* inlineEditBar() const { return m_inlineBar; }

    // ---- Texture page ---------------------------------------------------------------------
    // The file dialogs, prompts and boxes of the texture page; null restores
    // the real ones (tests script them).
    void setDialogs(BrushPanelDialogs* dialogs);
    QWidget* texturePage() const { return m_texturePage; }
    QWidget* textureSettingsGrid() const { return m_textureSettings; }
    const QList<QToolButton*>& textureCategoryButtons() const { return m_categoryButtons; }
    const QList<FillTextureGridCellWidget*>& textureCells() const { return m_cells; }
    QString textureCategory() const { return m_textureCategory; }
    QString selectedLibraryEntry() const { return m_selectedLibraryEntry; }
    int selectedTexture() const { return m_selectedTexture; }
    // 0 scale, 1 X scale, 2 Y scale, 3 rotation, 4 brightness, 5 contrast,
    // 6 saturation, 7 strength.
    SliderEdit* textureSlider(int row) const;
    QCheckBox* tintCheckBox() const { return m_tint; }

public slots:
    void beginInlineSwatchEdit(const QString& paletteId, const QString& swatchId);
    void commitInlineSwatchEdit();
    void cancelInlineSwatchEdit();

signals:
    void gradientChanged(const GradientData& paint, bool dragging);
    void fillPaintChanged(const FillPaintData& paint, bool dragging);
    void strokeBrushChanged(const StrokeBrushSettings& settings, bool dragging);
    void primaryColorChanged(QColor color);
    void secondaryColorChanged(QColor color);
    void gradientEnabledChanged(bool enabled);
    void gradientDirectionChanged(int direction);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* buildTitleBar();
    QWidget* buildLeftColumn();
    void buildInlineEditBar();
    void refreshTitle();
    void refreshLayout();
    void fitToContents();
    QPoint screenClampedPosition(const QPoint& point) const;
    void refreshPreview();
    void syncModeUi();
    void syncModeBar();
    void syncAngleControl();
    void syncInlineEditUi();
    void showOnRamp();
    void emitPaintChanged(bool dragging);
    void applyPalettePaint(const GradientData& paint);
    // A plain swatch of the palette panel ends any inline edit first.
    void paletteSwatchApplyRequested(const GradientData& paint);
    void applyLinkedSwatch(const QString& swatchId, const GradientData& paint);
    void endInlineSwatchEdit(bool revert);
    void unlinkActiveLink();

    // Colour and stop editing.
    void setStopColor(int index, const QColor& color, bool notify);
    void addStopAt(double position);
    void moveStop(int index, double position, bool notify);
    void removeStop(int index);
    void selectSolidMode();
    void selectGradientMode();
    void selectPaintMode(int mode, bool notify);
    void syncColorControls();
    void rebuildStopHues();
    // After the stop list changed: hues, ramp, controls and mode, without echo.
    void showChangedStops();
    void alphaValueChanged(int value);
    void colorFromControls();
    void hueEdited(int hue);
    void hexEditingFinished();
    void directionChanged(int index);
    void angleEdited(double angle, bool dragging);
    void beginControlDrag();
    void endControlDrag();
    void changeDuringDrag();
    void flushDragChange();
    int storedHue(int stop) const;

    // Texture page.
    QWidget* buildTexturePage();
    // The texture page is made the first time an opener offers it.
    void ensureTexturePage();
    QWidget* buildTextureSettings();
    QWidget* buildTextureButtons();
    void rebuildCategoryButtons();
    void syncCategoryButtons();
    void showTextureCategory(const QString& key);
    // On show: the category buttons follow a changed category list.
    void refreshCategoryButtonsIfChanged();
    void rebuildTextureGrid();
    FillTextureGridCellWidget* addTextureCell(int textureId, int& row, int& column);
    void syncGridSelection();
    void syncFavoriteStars();
    void syncTextureAdjustments();
    void showTextureSliders();
    bool texturePageShown() const;
    bool offersBrushPage() const;
    FillTextureSettings textureSettingsFor(int textureId) const;
    void selectTexture(int textureId, bool notify);
    void applyLibraryEntry(const FillTexturePreset& preset, bool notify);
    void textureModeToggled(bool checked);
    void clearTexture();
    void textureSettingChanged(double FillTextureSettings::*field, double value, bool dragging);
    void textureTintWithFillColorChanged(bool checked);
    void toggleFavorite(FillTextureGridCellWidget* cell);
    void saveFillTexturePreset();
    void importCustomTexture();
    void deleteCustomTexture(int brushIndex);
    void importFillTextureLibrary();
    void exportFillTextureLibrary();
    void showCustomTextureMenu(int brushIndex, const QPoint& globalPosition);
    BrushPanelDialogs& dialogs() const;

    // Eyedropper.
    void beginPick(bool detached);
    bool pickPress(const QPoint& global, int button, bool awaitRelease);
    void applyPickedColor(const QPoint& global);
    bool filterPickEvent(QEvent* event);

    ConstructionOptions m_construction;
    // An opaque window cut to the rounded shape, on a screen without blending.
    bool m_shaped = false;
    ModeOptions m_modeOptions;
    int m_closeHolds = 0;
    // Hidden for a dialog shown under a hold; shown again when it ends.
    bool m_asideForDialog = false;
    bool m_updatingUi = false;
    bool m_pinned = false;
    int m_selectedStop = 0;
    FillPaintData m_paint;
    StrokeBrushSettings m_strokeBrush;
    bool m_strokeBrushGiven = false;
    std::vector<int> m_stopHues{0};
    LinkedColorTarget m_linkTarget = 0;
    bool m_controlDragActive = false;
    bool m_changedDuringDrag = false;
    QElapsedTimer m_throttle;

    bool m_eyedropperActive = false;
    bool m_eyedropperPressed = false;
    bool m_eyedropperCommits = false;
    bool m_eyedropperDetached = false;
    FillPaintData m_savedPickPaint;
    QPoint m_savedPosition;

    bool m_inlineEditActive = false;
    bool m_savedLiveUpdates = true;
    QString m_editPaletteId;
    QString m_editSwatchId;
    QString m_editSwatchName;
    FillPaintData m_savedPaint;

    int m_selectedTexture = 0;
    QString m_textureCategory = QStringLiteral("builtin");
    QString m_selectedLibraryEntry;
    bool m_textureSettingDrag = false;
    // The grid is built when the page is first shown and after changes.
    bool m_textureGridStale = true;
    BrushPanelDialogs* m_dialogs = nullptr;

    QPoint m_dragOffset;
    bool m_titleDragging = false;

    QWidget* m_titleBar = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_pin = nullptr;
    QToolButton* m_unlink = nullptr;
    QToolButton* m_close = nullptr;
    QWidget* m_modeBar = nullptr;
    QToolButton* m_modeButtons[3] = {};
    QLabel* m_preview = nullptr;
    GradientData m_previewPaint;
    QWidget* m_stopRow = nullptr;
    GradientStopRampWidget* m_ramp = nullptr;
    QWidget* m_typeRow = nullptr;
    QComboBox* m_type = nullptr;
    AngleWheelWidget* m_angle = nullptr;
    QWidget* m_anglePlaceholder = nullptr;
    QWidget* m_inlineBar = nullptr;
    QVBoxLayout* m_inlineBarBlock = nullptr;
    SaturationValuePicker* m_square = nullptr;
    HueSliderWidget* m_hue = nullptr;
    QToolButton* m_eyedropper = nullptr;
    QSlider* m_alpha = nullptr;
    QLineEdit* m_hex = nullptr;
    PalettePanelWidget* m_palettePanel = nullptr;
    QWidget* m_leftColumn = nullptr;
    QFrame* m_separator = nullptr;
    QWidget* m_rightColumn = nullptr;
    QWidget* m_strokeBrushPage = nullptr;
    StrokeBrushPanelWidget* m_brushPanel = nullptr;
    QWidget* m_texturePage = nullptr;
    // Rows changed while hidden: the size is fitted again before showing.
    bool m_fitStale = true;
    QVBoxLayout* m_categoryColumn = nullptr;
    QList<QToolButton*> m_categoryButtons;
    QButtonGroup* m_categoryGroup = nullptr;
    QWidget* m_gridContent = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<FillTextureGridCellWidget*> m_cells;
    QButtonGroup* m_cellGroup = nullptr;
    QWidget* m_textureSettings = nullptr;
    SliderEdit* m_textureSliders[8] = {};
    QLabel* m_textureLabels[8] = {};
    QCheckBox* m_tint = nullptr;
};

// Reads the colour of an OpenGL widget at a local point (the canvas draws
// its scene there); set by the window that owns such widgets. An invalid
// colour, or no sampler, falls back to grabbing the widget.
using GlColorSampler = std::function<QColor(QWidget* widget, const QPoint& local)>;
GlColorSampler& glColorSampler();

// A pen press: closes an open popup and the colour pickers the point lies
// outside of (those held open, pinned or picking stay).
void closePopupsOutside(const QPointF& global);
