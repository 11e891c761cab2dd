#pragma once

#include <QDialog>

class Hub;
class NumericLineEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

// "Insert Tweened Frames": how many frames and with which preset.
class InsertTweenedFramesPopup : public QDialog {
    Q_OBJECT

public:
    explicit InsertTweenedFramesPopup(QWidget* parent = nullptr);

    // Set by OK.
    int count = 0;
    int tweenType = 0;

    NumericLineEdit* countField = nullptr;
    QComboBox* tweenTypeBox = nullptr;
};

// "Add Custom Tweened Frame": a fraction of the way to the next full key on
// a slider, with a live picture of that in-between.
class CustomTweenPopup : public QDialog {
    Q_OBJECT

public:
    CustomTweenPopup(Hub* hub, QWidget* parent = nullptr);

    // 0..1 in steps of 0.01.
    double position = 0.5;
    Hub* hub = nullptr;
    QSlider* slider = nullptr;
    QLabel* preview = nullptr;

private:
    void updatePreview();
};

// "Tween From Frame": the source frame (counted from 1), the preset and
// whether the in-between frames count in the spacing.
class TweenToFramePopup : public QDialog {
    Q_OBJECT

public:
    explicit TweenToFramePopup(QWidget* parent = nullptr);

    // Set by OK.
    int interpolation = 1;
    int fromFrame = 0;
    bool includeTweened = false;

    NumericLineEdit* frameField = nullptr;
    QComboBox* interpolationBox = nullptr;
    QCheckBox* includeBox = nullptr;
};
