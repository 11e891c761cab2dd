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
    bool hasBothPages() const { return m_frameViewer && m_advanced; }
    // The classic strip is a fixed band; the advanced timeline may be sized
    // between its minimum and the height of all its rows.
    void updateHeightPolicy();
    FrameViewer* frameViewer() const { return m_frameViewer; }
    AdvancedTimeline* advancedTimeline() const { return m_advanced; }

private:
    FrameViewer* m_frameViewer = nullptr;
    AdvancedTimeline* m_advanced = nullptr;
};
