#pragma once

#include "brushes/BrushPreviewCache.h"
#include "model/StrokeBrushSettings.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>

class BrushPanelDialogs;
struct BrushLibraryEntry;
class BrushStripRowWidget;
class QComboBox;
class QGridLayout;
class QLabel;
class QScrollArea;
class QSlider;
class QTimer;
class QToolButton;
class QVBoxLayout;
class UserStampStore;

// The stroke brush chooser of the colour picker: category tabs, a strip of
// brush or preset rows with rendered previews, tool buttons for presets and
// custom stamps, and a collapsible column of setting controls that edit the
// overrides of the current brush. Every edit is stored as the open project's
// preset of that brush index and announced with brushChanged.
class StrokeBrushPanelWidget : public QWidget {
    Q_OBJECT

public:
    explicit StrokeBrushPanelWidget(QWidget* parent = nullptr);
    ~StrokeBrushPanelWidget() override;

    // Shows the brush (the project's stored settings of its index when it
    // comes without overrides) and switches to its category. Does not emit
    // brushChanged.
    void setBrushSettings(const StrokeBrushSettings& settings);
    StrokeBrushSettings brushSettings() const { return brush; }
    // 578 with the setting controls open, else 362.
    int preferredWidth() const;
    // The rows' previews drawn anew in the colour; while the panel is hidden
    // they are drawn when it shows, at the width they are laid out at.
    void setPreviewColor(const QColor& colour);
    // A preview the cache lacks is drawn after the strip has painted, one
    // row per turn of the event loop and only for rows scrolled into view;
    // the row keeps what it showed until then.
    bool hasPendingPreview(const BrushStripRowWidget* row) const;
    // After custom textures or stamps came or went: tabs and rows anew.
    void refreshBrushes();

    // The dialogs the commands open; null brings back the real ones.
    void setDialogs(BrushPanelDialogs* dialogs);

    QString currentCategoryKey() const { return categoryKey; }
    QString currentPresetIdentifier() const { return currentPresetId; }
    QSet<QString> selectedPresets() const { return selectedPresetIds; }
    QSet<int> selectedStamps() const { return selectedStampIds; }
    const QList<BrushStripRowWidget*>& brushRows() const { return rows; }
    bool controlsAreExpanded() const { return controlsExpanded; }

signals:
    // The complete settings after an edit. dragging is true while a setting
    // slider is held; the release and every single change (click, wheel,
    // keyboard, combo box, row choice) carry false, so each of those is one
    // step for undo and a whole drag is one more.
    void brushChanged(const StrokeBrushSettings& brush, bool dragging);
    // preferredWidth may have changed.
    void layoutChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void orientationModeChanged(int index);
    void resetSettings();
    void toggleControlsExpanded();
    void onCategoryClicked();

    void saveCurrentPreset();
    void importLibrary();
    void importStamp();
    void exportCurrentBrush();
    void showPresetContextMenu(BrushStripRowWidget* row, const QPoint& globalPosition);
    void showCustomStampContextMenu(BrushStripRowWidget* row, const QPoint& globalPosition);
    void renamePresetRow(BrushStripRowWidget* row);
    void duplicatePresetRow(BrushStripRowWidget* row);
    void exportPresetRow(BrushStripRowWidget* row);
    void deletePresetRow(BrushStripRowWidget* row);
    void deleteSelectedFavorites();
    void deleteCustomStampRow(BrushStripRowWidget* row);
    void deleteSelectedCustomStamps();
    void reorderPresetRow(const QString& sourceId, BrushStripRowWidget* target, bool before);
    void toggleFavoriteForRow(BrushStripRowWidget* row);

private:
    // The slider rows of the controls column, top to bottom (the orientation
    // combo box sits between Count and Hue jitter).
    enum SliderRow {
        SpacingRow,
        AngleOffsetRow,
        SizeRow,
        ScatterRow,
        AngleJitterRow,
        ScaleJitterRow,
        CountRow,
        HueJitterRow,
        LightJitterRow,
        SatJitterRow,
        AlphaJitterRow,
        AspectRow,
        EndFadeRow,
        TileScaleRow,
        TileRotationRow,
        JitterStrengthRow,
        JitterSpacingRow,
        SliderRowCount
    };
    enum class Group { Stamp, Texture, LivelyInk };
    struct SettingRow {
        QLabel* name = nullptr;
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
    };

    // Construction.
    void buildControls(QWidget* column);
    void addSliderRow(QGridLayout* grid, int gridRow, SliderRow row, const QString& name,
                      int minimum, int maximum);
    QToolButton* makeToolButton(const QString& accessibleName, const QString& toolTip,
                                const QString& iconResource);

    // Settings.
    void sliderChanged(SliderRow row, int value);
    void sliderReleased();
    void settingEdited();
    void syncControlsFromSettings();
    void updateControlsExpansion();
    bool hasAdjustableSettings() const;
    bool groupApplies(Group group) const;
    Group rowGroup(SliderRow row) const;
    StrokeBrushSettings brushSettingsForId(int brushIndex) const;
    void selectBrush(int brushIndex, bool notify);
    void storeBrush();

    // Categories and persisted panel state.
    void rebuildCategoryTabs();
    void syncCategoryTabs();
    void updateCategoryTabChecks();
    void normalizeCategoryKey();
    void setCategoryKey(const QString& key);
    void clearPresetSelection();
    void loadPanelSettings();
    void savePanelSettings() const;

    // The brush strip.
    void rebuildBrushRows();
    void scheduleRowPreviews();
    void refreshRowPreview(BrushStripRowWidget* row);
    void refreshRowPreviews();
    void refreshCurrentRowPreview();
    void refreshFavoriteMarks();
    bool isCurrentRow(const BrushStripRowWidget* row) const;
    StrokeBrushSettings rowPreviewSettings(const BrushStripRowWidget* row) const;
    BrushPreviewKey previewKey(const BrushStripRowWidget* row) const;
    void schedulePendingPreviews();
    void drawNextPendingPreview();
    bool isScrolledIntoView(const BrushStripRowWidget* row) const;
    void clearPreviewCache();
    int previewWidthForRow(const BrushStripRowWidget* row) const;
    void onStampRowClicked(BrushStripRowWidget* row, Qt::KeyboardModifiers modifiers);
    void onPresetRowClicked(BrushStripRowWidget* row, Qt::KeyboardModifiers modifiers);
    void selectPresetRange(const QString& anchorId, const QString& clickedId);
    void updateStampSelectionMarks();
    void updatePresetSelectionMarks();

    // Commands.
    void refreshAfterLibraryEdit(const QString& idToSelect);
    // Saves the preset library; a failed save is shown, not swallowed.
    void saveLibraryOrWarn();
    QWidget* dialogParentWidget();
    BrushPanelDialogs& dialogs() const;
    void exportEntry(const QString& name, const BrushLibraryEntry& entry);
    void forgetMissingCurrentPreset();
    void restoreCategoryAfterStampDelete(const QString& rememberedKey);
    // One custom stamp out of the store, the presets and the caches; the
    // current brush falls back to the first built-in stamp.
    bool removeCustomStamp(UserStampStore& store, int index, QString* error);
    // Saves and redraws once after removeCustomStamp calls.
    void finishCustomStampRemoval(const QString& rememberedKey);

    bool updating = false;
    bool sliderDragging = false;
    bool controlsExpanded = false;
    QString categoryKey = QStringLiteral("builtin:0");
    StrokeBrushSettings brush;
    QString currentPresetId;
    QSet<QString> selectedPresetIds;
    QString presetSelectionAnchor;
    QSet<int> selectedStampIds;
    int stampSelectionAnchor = -1;
    QColor previewColor = QColor(30, 30, 30, 255);

    QWidget* categoryColumn = nullptr;
    QVBoxLayout* categoryLayout = nullptr;
    QScrollArea* strip = nullptr;
    QWidget* stripContent = nullptr;
    QVBoxLayout* stripLayout = nullptr;
    QWidget* controlsColumn = nullptr;
    std::array<SettingRow, SliderRowCount> settingRows{};
    QLabel* orientationLabel = nullptr;
    QComboBox* orientationCombo = nullptr;
    QToolButton* resetButton = nullptr;
    QToolButton* savePresetButton = nullptr;
    QToolButton* imageStampButton = nullptr;
    QToolButton* importButton = nullptr;
    QToolButton* exportButton = nullptr;
    QToolButton* adjustButton = nullptr;
    QList<QToolButton*> categoryButtons;
    QList<BrushStripRowWidget*> rows;
    QSet<const BrushStripRowWidget*> pendingPreviews;
    QTimer* previewTimer = nullptr;
    // Since it was last shown; previews wait for the first paint.
    bool stripPainted = false;
    BrushPanelDialogs* customDialogs = nullptr;
};
