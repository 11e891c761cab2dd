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

private:
    int m_visibleFrame = 0;
};
