#pragma once

#include <QWidget>

// The multi-layer timeline. It keeps no copy of the document: every refresh
// reads the Director again.
class AdvancedTimeline : public QWidget {
    Q_OBJECT

public:
    explicit AdvancedTimeline(QWidget* parent = nullptr);

    // Rebuilds the rows and repaints.
    virtual void refresh();
    // Scrolls so that the frame's cell lies well inside the view.
    virtual void ensureFrameVisible(int frame);
    // Scrolls to the playing or current frame and repaints.
    virtual void followPlayhead();

    int visibleFrame() const { return m_visibleFrame; }
    // The total frame of the track cell pressed last; it may lie beyond the
    // end of every layer.
    int clickedFrame() const { return m_clickedFrame; }
    void setClickedFrame(int frame) { m_clickedFrame = frame; }

private:
    int m_visibleFrame = 0;
    int m_clickedFrame = 0;
};
