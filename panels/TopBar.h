#pragma once

#include "model/GradientData.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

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

// The tool-options bar: the rows of the current tool. Setters never emit.
class TopBar : public QWidget {
    Q_OBJECT

public:
    explicit TopBar(QWidget* parent = nullptr);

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
