#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QLabel;

// Asks which part of a long video to import: a start and an end in seconds,
// never further apart than the maximum length.
class VideoImportRangeDialog : public QDialog {
    Q_OBJECT

public:
    // A duration of 0 or less: the video's length is unknown.
    VideoImportRangeDialog(double duration, double maxLength, QWidget* parent = nullptr);

    double startSeconds() const;
    double endSeconds() const;

    double duration = 0.0;
    double maxLength = 0.1;
    QDoubleSpinBox* startBox = nullptr;
    QDoubleSpinBox* endBox = nullptr;
    QLabel* lengthLabel = nullptr;

private:
    void startChanged();
    void endChanged();
    void updateLengthLabel();

    // Set while one box's handler writes the other.
    bool m_adjusting = false;
};
