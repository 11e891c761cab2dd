#pragma once

#include <QDialog>

class Director;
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

    NumericLineEdit* countField = nullptr;
    QComboBox* typeBox = nullptr;
    int count = 1;
    int tweenType = 1;
};

// "Add Custom Tweened Frame": a blend amount on a slider with a live preview
// of the current key blended toward the next full key.
class CustomTweenPopup : public QDialog {
    Q_OBJECT

public:
    CustomTweenPopup(Director* director, QWidget* parent = nullptr);

    QSlider* slider = nullptr;
    QLabel* preview = nullptr;
    double value = 0.5;

private:
    void updatePreview();

    Director* m_director;
};

// "Tween From Frame": the source key (counted from 1), the preset and
// whether the in-between frames count in the spacing.
class TweenToFramePopup : public QDialog {
    Q_OBJECT

public:
    explicit TweenToFramePopup(QWidget* parent = nullptr);

    NumericLineEdit* fromField = nullptr;
    QComboBox* typeBox = nullptr;
    QCheckBox* includeTweenedBox = nullptr;
    int fromKey = 0;
    int interpolation = 1;
    bool includeTweened = false;
};
