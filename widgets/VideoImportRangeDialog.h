#pragma once

#include <QDialog>

#include <functional>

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

// Asks which seconds of a video to take (false: cancelled); tests replace it.
using VideoRangeRunner =
    std::function<bool(double duration, double maxLength, double& start, double& end)>;
// The real dialog.
bool askVideoRange(double duration, double maxLength, double& start, double& end);

// The seconds of a video to take, at most 30: a video up to that long (as
// probed) whole, else the range the runner picks. False when it is
// cancelled or, after telling, when the range is too short to hold a frame.
bool chooseVideoRange(double duration, const VideoRangeRunner& ask,
                      const std::function<void(const QString&)>& tell, double& start,
                      double& length);
