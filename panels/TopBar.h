#pragma once

#include "model/GradientData.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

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

// The values the tool-options bar shows for the drawing tools.
struct TopBarToolOptions {
    int tool = 0;
    double precision = 40.0;
    double strokeSmoothing = 0.0;
    int stabilization = 20;
    bool snap = false;
    int snapRadius = 16;
    int eraserMode = 5;
    int sculptMode = 0;
    int ikChainLength = 2;
    int placeholderReach = 100;
    bool bucketHoles = false;
    bool bucketHairlines = false;
    double bucketGapSize = 0.0;
    double shapePointRounding = 100.0;
    int starPoints = 5;
    double starIndent = 62.0;
    GradientData colorSwatch;
    bool colorSwatchFill = false;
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

    // Told before every tool change.
    void setActiveTool(int tool) { m_options.tool = tool; }
    void setPrecision(double value) { m_options.precision = value; }
    void setStrokeSmoothing(double value) { m_options.strokeSmoothing = value; }
    void setStabilization(int value) { m_options.stabilization = value; }
    void setSnap(bool on) { m_options.snap = on; }
    void setSnapRadius(int value) { m_options.snapRadius = value; }
    void setEraserMode(int mode) { m_options.eraserMode = mode; }
    void setSculptMode(int mode) { m_options.sculptMode = mode; }
    void setIkChainLength(int value) { m_options.ikChainLength = value; }
    void setPlaceholderReach(int value) { m_options.placeholderReach = value; }
    void setBucketHoles(bool on) { m_options.bucketHoles = on; }
    void setBucketHairlines(bool on) { m_options.bucketHairlines = on; }
    void setBucketGapSize(double value) { m_options.bucketGapSize = value; }
    void setShapePointRounding(double value) { m_options.shapePointRounding = value; }
    void setStarPoints(int value) { m_options.starPoints = value; }
    void setStarIndent(double value) { m_options.starIndent = value; }
    // The colour button shows a paint, as a fill or as a stroke colour.
    void setColorButtonSwatch(const GradientData& paint, bool fill);
    // Redraws the colour swatches from the Director's current tool style.
    void refreshColorSwatches();
    const TopBarToolOptions& toolOptions() const { return m_options; }

    QLabel* rigFrameLabel() const { return m_rigFrameLabel; }
    QComboBox* moveDragModeToggle() const { return m_moveDragMode; }
    QPushButton* attachFigureButton() const { return m_attachFigure; }
    QPushButton* joinFiguresButton() const { return m_joinFigures; }
    QPushButton* splitFigureButton() const { return m_splitFigure; }
    QPushButton* tempRootButton() const { return m_tempRoot; }
    QPushButton* changeRootButton() const { return m_changeRoot; }

private:
    void requestRelayout();
    void buildMenuBar();
    void showPage(ToolOptionsPage page);

    QMenuBar* m_menuBar = nullptr;
    QMenu* m_recentMenu = nullptr;
    ToolOptionsPage m_page = ToolOptionsPage::None;
    std::array<bool, 3> m_shapeFlags{};
    int m_relayoutCount = 0;
    TopBarToolOptions m_options;
    int m_batchDepth = 0;
    bool m_relayoutPending = false;
    QLabel* m_rigFrameLabel = nullptr;
    QComboBox* m_moveDragMode = nullptr;
    QPushButton* m_attachFigure = nullptr;
    QPushButton* m_joinFigures = nullptr;
    QPushButton* m_splitFigure = nullptr;
    QPushButton* m_tempRoot = nullptr;
    QPushButton* m_changeRoot = nullptr;
};
