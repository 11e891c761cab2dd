#pragma once

#include <QWidget>

// The timing path panel: the path tools, the timing graph and playback. Shown
// in the "Motion Paths" window and on the capture panel's Controls page.
class MotionPathPanel : public QWidget {
    Q_OBJECT

public:
    explicit MotionPathPanel(QWidget* parent = nullptr);

    // Builds the tool toggle once the path actions exist.
    void ensureToolToggle();
};
