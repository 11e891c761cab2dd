#pragma once

#include "model/GradientData.h"
#include "model/StrokeBrushSettings.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;
class QToolButton;

// The option pages of the tools; None shows no tool page.
enum class ToolOptionsPage {
    None,
    Edit,
    Shape,
    Draw,
    Polyfill,
    Ik,
    Bucket,
    Eraser,
    Blob,
    Sculpt,
    Pencil,
    Pen,
    Handles,
    Width,
    Bind,
};

// The tool-options bar: the application menu bar, then the rows of the
// current tool. Setters never emit. The menus list registered commands only,
// so the registry must hold them before the bar is built.
class TopBar : public QWidget {
    Q_OBJECT

public:
    explicit TopBar(QWidget* parent = nullptr);

    // The menu bar leaves the bar (for a title bar) and comes back; both may
    // be repeated. Detaching gives the menu bar, null when there is none.
    QMenuBar* detachMenuBar();
    void reattachMenuBar();
    QMenuBar* menuBar() const { return m_menuBar; }
    QMenu* recentScenesMenu() const { return m_recentMenu; }
    // Refills "Open Recent" from the Director's recent files; runs before
    // the submenu shows.
    void populateRecentScenesMenu();

    // The option pages. Each hides nothing by itself: callers hide all
    // options first, then show one page.
    void showEditOptions();
    void showShapeOptions(bool showFill, bool showInherit, bool showShapeControls);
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
    ToolOptionsPage shownPage() const { return m_page; }
    // The flags of the shape page: fill, inherit, shape controls.
    std::array<bool, 3> shapePageFlags() const { return m_shapeFlags; }
    // Relayouts done so far; a batch does at most one.
    int relayoutCount() const { return m_relayoutCount; }

    // Batches nest: updates stop at the first begin and resume, with one
    // relayout, at the last end.
    void beginBatchUpdate();
    void endBatchUpdate();
    int batchDepth() const { return m_batchDepth; }

    void hideAllToolOptions();
    void setRigFrameLabel(int count);
    void setMoveDragMode(bool visible, bool rotate, bool solo, bool free);
    void setAttachFigureState(bool visible, bool active, bool attached, bool enabled);
    void setJoinFiguresState(bool visible, bool active, bool enabled);
    void setSplitFigureState(bool visible, bool enabled);
    void setTempRootState(bool visible, bool active, bool enabled);
    void setChangeRootState(bool visible, bool enabled);

    // The colour button shows a paint, as a fill or as a stroke colour.
    void setColorButtonSwatch(const GradientData& paint, bool fill);
    // Redraws the colour swatches from the Director's current tool style.
    void refreshColorSwatches();
    // Steps the size slider up or down by a step that grows with the size;
    // nothing while the slider is hidden.
    void nudgeBrushSize(int direction);

    QSlider* brushSizeSlider() const { return m_brushSize; }
    QToolButton* colorButton() const { return m_colorButton; }
    QLabel* rigFrameLabel() const { return m_rigFrameLabel; }
    QComboBox* moveDragModeToggle() const { return m_moveDragMode; }
    QPushButton* attachFigureButton() const { return m_attachFigure; }
    QPushButton* joinFiguresButton() const { return m_joinFigures; }
    QPushButton* splitFigureButton() const { return m_splitFigure; }
    QPushButton* tempRootButton() const { return m_tempRoot; }
    QPushButton* changeRootButton() const { return m_changeRoot; }

signals:
    // The tool options, each to the tool settings' slot of the same name.
    // Sliders say whether they are still being dragged.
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
    void topBarShapeRelativeThicknessChanged(bool value);
    void topBarSegmentInheritChanged(bool value);
    void penAutoCurveToggled(bool value);
    void penAutoCurveStrengthChanged(double value, bool dragging);
    void topBarMoveDragModeChanged(int index);
    void topBarEditSelectionModeChanged(int index);

private:
    void connectToolOptions();
    void requestRelayout();
    void buildMenuBar();
    void showPage(ToolOptionsPage page);

    QMenuBar* m_menuBar = nullptr;
    QMenu* m_recentMenu = nullptr;
    ToolOptionsPage m_page = ToolOptionsPage::None;
    std::array<bool, 3> m_shapeFlags{};
    int m_relayoutCount = 0;
    int m_batchDepth = 0;
    bool m_relayoutPending = false;
    QSlider* m_brushSize = nullptr;
    QToolButton* m_colorButton = nullptr;
    QLabel* m_rigFrameLabel = nullptr;
    QComboBox* m_moveDragMode = nullptr;
    QPushButton* m_attachFigure = nullptr;
    QPushButton* m_joinFigures = nullptr;
    QPushButton* m_splitFigure = nullptr;
    QPushButton* m_tempRoot = nullptr;
    QPushButton* m_changeRoot = nullptr;
};
