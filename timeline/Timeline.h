#pragma once

#include <QWidget>

class AdvancedTimeline;
class FrameViewer;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;

// The timeline below the work area: the classic frame strip (in its scroll
// area) or the advanced multi-layer timeline, one page shown at a time.
class Timeline : public QWidget {
    Q_OBJECT

public:
    explicit Timeline(QWidget* parent = nullptr);

    void setAdvanced(bool advanced);
    bool isAdvanced() const;
    bool hasBothPages() const { return m_stack && m_advanced; }
    // The classic strip is a fixed band; the advanced timeline may be sized
    // between its minimum and the height of all its rows.
    void updateHeightPolicy();
    FrameViewer* frameViewer() const { return m_frameViewer; }
    AdvancedTimeline* advancedTimeline() const { return m_advanced; }
    QScrollArea* stripScrollArea() const { return m_scrollArea; }
    int classicHeight() const { return m_classicHeight; }

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int stripBandHeight() const;

    QHBoxLayout* m_layout = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QStackedWidget* m_stack = nullptr;
    FrameViewer* m_frameViewer = nullptr;
    AdvancedTimeline* m_advanced = nullptr;
    int m_classicHeight = 0;
};
