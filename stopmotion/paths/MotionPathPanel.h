#pragma once

#include "stopmotion/paths/MotionPath.h"

#include <QColor>
#include <QWidget>

class ColorPickerPopup;
class GraphWidget;
class MotionPathPlaybackExecutor;
class QAction;
class QComboBox;
class QFrame;
class QPushButton;
class SegmentedToggle;
class SliderEdit;
class StopMotionHost;

// The timing path panel: the path tools, the selected path's timing curve
// with a preset chooser, its steps, width and colour, and playback of its
// step marks at the project's frame rate. Shown in the "Motion Paths" window
// and on the capture panel.
class MotionPathPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor SelectedColor MEMBER m_selectedColor)
    Q_PROPERTY(QColor HoverColor MEMBER m_hoverColor)

public:
    explicit MotionPathPanel(QWidget* parent = nullptr);
    // Stops the playback thread and waits for it.
    ~MotionPathPanel() override;

    // Builds the tool toggle once the path actions exist.
    void ensureToolToggle();
    void syncToolToggle();
    // Picks the preset whose curve matches within 0.75, else "Custom".
    void selectPresetForCurve(const QList<QPointF>& curve);

    GraphWidget* graph() const { return m_graph; }
    QAction* playAction() const { return m_play; }
    QAction* playReverseAction() const { return m_playReverse; }
    QAction* loopAction() const { return m_loop; }
    QAction* stopAction() const { return m_stop; }
    QComboBox* presetCombo() const { return m_presets; }
    SliderEdit* stepsEdit() const { return m_steps; }
    SliderEdit* widthEdit() const { return m_width; }
    QWidget* graphFrame() const;
    QWidget* playbackRow() const { return m_playbackRow; }
    bool isPlaybackThreadRunning() const;

protected:
    void showEvent(QShowEvent* event) override;

protected slots:
    void onNextFrame(int fps, qint64 targetInstant);
    void stopPlayback();
    void onPathSelectedSignal(int index);
    void setColor();
    void onTweenPresetChanged(int index);

private:
    void startPlayback(bool reverse, bool loop);
    void onStop();
    void endPlayback();
    void setStep(int step);
    void onStepsChanged(double value);
    void onWidthChanged(double value);
    void onColorChosen(QColor color);
    void onCurveChanged(bool isDragging);
    void loadCurve(const QList<QPointF>& curve);
    void setEditingShown(bool shown);
    void refillColorButton();

    StopMotionHost* m_host;
    MotionPath m_working;
    const MotionPath m_default;
    QColor m_color = Qt::red;
    QColor m_selectedColor;
    QColor m_hoverColor;
    bool m_loopOn = false;
    bool m_reverse = false;
    bool m_liveViewHidden = false;
    bool m_savedLiveView = true;
    bool m_suppressPresetReset = false;
    MotionPathPlaybackExecutor* m_thread;
    QWidget* m_toolsRow;
    QFrame* m_graphFrame;
    GraphWidget* m_graph;
    QWidget* m_playbackRow;
    QAction* m_play;
    QAction* m_playReverse;
    QAction* m_loop;
    QAction* m_stop;
    QComboBox* m_presets;
    SliderEdit* m_steps;
    SliderEdit* m_width;
    QPushButton* m_colorButton;
    ColorPickerPopup* m_picker = nullptr;
    SegmentedToggle* m_toolToggle = nullptr;
};
