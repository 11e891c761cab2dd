#pragma once

#include <QStackedWidget>

class AdvancedTimeline;
class FrameViewer;

// The timeline below the work area: the classic frame strip or the advanced
// multi-layer timeline, one shown at a time.
class Timeline : public QStackedWidget {
    Q_OBJECT

public:
    explicit Timeline(QWidget* parent = nullptr);

    void setAdvanced(bool advanced);
    bool isAdvanced() const;
    FrameViewer* frameViewer() const { return m_frameViewer; }
    AdvancedTimeline* advancedTimeline() const { return m_advanced; }

private:
    // Tells the main window, while advanced, that the height limits are set.
    void reportLimits();

    FrameViewer* m_frameViewer = nullptr;
    AdvancedTimeline* m_advanced = nullptr;
};
