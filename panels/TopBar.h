#pragma once

#include "model/FillPaintData.h"
#include "model/GradientData.h"
#include "model/StrokeBrushSettings.h"

#include <QToolBar>

#include <array>

class ColorPickerPopup;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SegmentedToggle;
class SliderEdit;
struct ToolColorSlot;

// The tool-options bar above the canvas: the application menu bar, a
// separator, the option rows of the current tool and the shortcuts button.
// A row is made when first asked for, hidden, and then only shown, hidden or
// refilled; rows are numbered 1..93 in layout order, gaps among them. Setters never emit;
// what the user changes goes straight to the tool settings.
class TopBar : public QToolBar {
    Q_OBJECT

public:
    static constexpr int RowCount = 93;

    explicit TopBar(QWidget* parent = nullptr);
    ~TopBar() override;

    QSize minimumSizeHint() const override;

    // A row by its number (1..93), null outside; gaps by their gap number.
    QWidget* row(int number) const;
    QWidget* gap(int number) const;
    SliderEdit* slider(int number) const;
    QLabel* label(int number) const;
    SegmentedToggle* toggle(int number) const;
    QAbstractButton* button(int number) const;
    QComboBox* eraserModeBox() const;
    QWidget* separator() const { return m_separator; }
    QToolButton* shortcutsButton() const { return m_shortcuts; }
    ColorPickerPopup* strokePopup() const { return m_strokePopup; }
    ColorPickerPopup* fillPopup() const { return m_fillPopup; }
    bool colorButtonEditsFill() const { return m_colorEditsFill; }

    // ---- Menu bar ----------------------------------------------------------------------------
    // The menu bar leaves the bar (for a title bar) and comes back; both may
    // be repeated. Detaching gives the menu bar, null when there is none.
    QMenuBar* detachMenuBar();
    void reattachMenuBar();
    bool isMenuBarDetached() const { return m_menuDetached; }
    QMenuBar* menuBar() const { return m_menuBar; }
    QMenu* recentScenesMenu() const { return m_recentMenu; }
    // Refills "Open Recent" from the Director's recent files; runs before
    // the submenu shows.
    void populateRecentScenesMenu();

    // ---- Pages: each rebuilds the visible rows from nothing ------------------------------------
    void showEditOptions();
    void showSegmentShapeOptions(bool showFill, bool showInherit, bool showRelativeWidth);
    void showDrawOptions();
    void showPolyfillOptions();
    void showIkOptions();
    void showBucketOptions();
    void showEraserOptions();
    void showBlobOptions();
    void showSculptOptions();
    void showPencilOptions();
    void showPenOptions();
    void showHandlesOptions();
    void showWidthOptions();
    void showBindOptions();
    void showShapeRows();
    void hideShapeRows();

    // ---- Batches and layout ------------------------------------------------------------------
    // Batches nest: updates stop at the first begin and resume, with at most
    // one relayout, at the last end.
    void beginBatchUpdate();
    void endBatchUpdate();
    int batchDepth() const { return m_batchDepth; }
    bool relayoutPending() const { return m_relayoutPending; }
    // Relayouts done so far; a batch does at most one.
    int relayoutCount() const { return m_relayoutCount; }
    void hideAllToolOptions();
    void hideAllRows();
    void requestRelayout();
    void relayout();
    void rebuildTabOrder();
    QList<QWidget*> focusChain() const;
    QWidget* firstFocusWidget() const;
    QWidget* lastFocusWidget() const;
    // The thickness slider steps by an amount that grows with the value;
    // nothing while it is hidden.
    void stepThickness(int direction);

    // ---- Value setters (never emit) ----------------------------------------------------------
    void setThicknessRange(double value, double minimum, double maximum);
    void setDrawOptionValues(const ToolColorSlot& slot);
    void setPrecision(double value);
    void setStrokeSmoothing(double value);
    void setStabilization(int value);
    void setDrawSnap(bool on);
    void setDrawSnapRadius(int radius);
    void setEraserMode(int mode);
    void setSculptMode(int mode);
    void setIkChainLength(int length);
    void setPlaceholderReach(int reach);
    void setBucketHoles(bool on);
    void setBucketHairlines(bool on);
    void setBucketGapSize(double size);
    void setShapePointRounding(double value);
    void setShapeStarPoints(int points);
    void setShapeStarIndent(double indent);

    // ---- State setters of the move and bind rows ---------------------------------------------
    void setMoveDragMode(bool visible, bool rotate, bool solo, bool free);
    void setAttachFigureState(bool visible, bool active, bool attached, bool enabled);
    void setJoinFiguresState(bool visible, bool active, bool enabled);
    void setSplitFigureState(bool visible, bool enabled);
    void setTempRootState(bool visible, bool active, bool enabled);
    void setChangeRootState(bool visible, bool enabled);
    void updateFigureToolGaps();
    void setEditSelectionMode(int mode);
    void updateDrawConnectedState();
    void setAddBoneChecked(bool on);
    void setBoneChainCurved(bool curved);
    void setRigToggleIndex(int index);
    void setMeshEdgeLength(double length);
    void setRigidityPaintState(bool paint, bool flex, double size);
    void setRigFrameLabel(int count);

    // ---- Colour swatches ---------------------------------------------------------------------
    void refreshColorSwatches();
    void setColorButtonSwatch(const GradientData& paint, bool linked);
    void showFillPaintSwatch(const FillPaintData& paint, bool linked);
    void showStrokeColorSwatch(const QColor& color);
    void showFillSwatch(const FillPaintData& paint);
    void closeColorPopups();
    // The solid or gradient paint a fill shows as on a swatch.
    static GradientData fillDisplayPaint(const FillPaintData& paint);

signals:
    // After a relayout laid the chain of the shown rows again.
    void focusChainChanged();
    void drawColorChanged(QColor color);
    void drawFillChanged(bool filled);
    void drawFillPaintChanged(FillPaintData paint);
    void drawStaticChanged(bool isStatic);
    void drawPressureChanged(bool on);
    void drawBehindChanged(bool on);
    void bucketHoleChanged(bool on);
    void bucketHairlinesChanged(bool on);
    void eraserModeChanged(int mode);
    void strokeBrushSettingsChanged(StrokeBrushSettings brush);
    void segmentInheritChanged(bool on);
    void shapeRelativeThicknessChanged(bool on);
    void penAutoCurveChanged(bool on);
    void penAutoCurveStrengthChanged(double value, bool dragging);
    void shapePointRoundingChanged(double value, bool dragging);
    void shapeStarPointsChanged(double value, bool dragging);
    void shapeStarIndentChanged(double value, bool dragging);
    void polyfillColorSelected(QColor color);
    void polyfillGradientSelected(GradientData gradient);

private slots:
    void setColor();
    void setFillColor();
    void topBarColorEdited(GradientData gradient);
    void topBarFillPaintEdited(FillPaintData paint, bool dragging = false);
    void topBarStrokeBrushEdited(StrokeBrushSettings brush, bool dragging);
    void topBarFillEdited(GradientData gradient);
    void fillToggled(bool value);
    void eraserModeComboChanged(int index);
    void staticToggled(bool value);
    void penAutoCurveToggled(bool value);
    void drawSnapToggled(bool value);

private:
    void buildRows();
    QWidget* buildRow(int number);
    void connectRow(int number);
    // A row made so far, null for one not made yet; none is made here.
    QWidget* builtRow(int number) const;
    bool rowShown(int number) const;
    void buildLayout();
    void buildMenuBar();
    void buildColorPopups();
    void connectRows();
    void populateEraserModeCombo();
    // The colour rows' labels as built, and the stroke colour offered.
    void resetColorRows();
    // Every page starts from an empty row, the labels as built; only the blob
    // page lets the stroke button stand for the fill.
    void beginPage(bool colorEditsFill);
    void trimLeadingGaps();
    void applySnapRule();
    // Shows the rows of a page in order; gaps are negative gap numbers.
    void showRows(std::initializer_list<int> rows);
    void showFillRows();
    void showDrawingTools(bool pencil);
    void showSwatchesFromSlot(int slot);
    void openPopup(ColorPickerPopup* popup, QWidget* anchor);

    std::array<QWidget*, RowCount + 1> m_rows{};
    QHBoxLayout* m_rowLayout = nullptr;
    QWidget* m_rowHolder = nullptr;
    QFrame* m_container = nullptr;
    QVBoxLayout* m_menuLayout = nullptr;
    QWidget* m_separatorHolder = nullptr;
    QWidget* m_separator = nullptr;
    QToolButton* m_shortcuts = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_recentMenu = nullptr;
    ColorPickerPopup* m_strokePopup = nullptr;
    ColorPickerPopup* m_fillPopup = nullptr;
    int m_batchDepth = 0;
    int m_relayoutCount = 0;
    bool m_relayoutPending = false;
    bool m_menuDetached = false;
    bool m_colorEditsFill = false;
};
