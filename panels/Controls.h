#pragma once

#include <QWidget>

class Director;
class QComboBox;
class QToolButton;

// The playback panel's tween controls: the preset and step of the current
// key's tween, and the switch that makes a key from a figure pressed on an
// in-between frame.
class Controls : public QWidget {
    Q_OBJECT

public:
    explicit Controls(Director* director, QWidget* parent = nullptr);

    QComboBox* tweenTypeBox = nullptr;
    QComboBox* stepBox = nullptr;
    QToolButton* bridgeButton = nullptr;

public slots:
    void onTweenStateUpdated(int tweenFrames, int tweenType, int tweenStepAmount);
    void onPropTweenStateUpdated(bool show, int tweenType);

private:
    Director* m_director;
    // While the panel shows a scene-level cell, the step box is idle.
    bool m_showingSceneTween = false;
};
