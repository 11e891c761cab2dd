#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

class ATLayerPanel;
class ATScrubBar;
class ATTrackContent;
class QScrollArea;
class QScrollBar;
class QSlider;

// The width in pixels of one frame cell, shared by every pane of the advanced
// timeline; set only by the frame-width slider, never stored.
extern int timelineCellWidth;

// The multi-layer timeline: a frame ruler on top, the layer panel on the left,
// the track area in a scroll area and a vertical scroll bar on the right. It
// keeps no copy of the document: every refresh and every paint read the
// Director again. It owns the cell geometry and which rows are expanded.
class AdvancedTimeline : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumCellWidth = 8;
    static constexpr int maximumCellWidth = 40;
    static constexpr int rulerHeight = 22;
    static constexpr int panelWidth = 130;

    explicit AdvancedTimeline(QWidget* parent = nullptr);

    // Rebuilds after a scene change: expansion, heights, scroll, repaint.
    virtual void refresh();
    // Scrolls so that the frame's cell lies well inside the view.
    virtual void ensureFrameVisible(int frame);
    // Scrolls to the playing or current frame and repaints.
    virtual void followPlayhead();

    // After the rows changed: heights, geometry, repaint.
    void relayout();
    void updateHeights();
    // Repaints the layer panel and the track area.
    void updatePanes();

    // Expansion state, read by the row model. Layers are remembered by
    // their uid, so a block stays with its layer when others are added,
    // deleted or moved and when those edits are undone.
    const QSet<quint64>& expandedLayers() const { return m_expandedLayers; }
    void setLayerExpanded(int layer, bool expanded);
    bool sceneFxExpanded() const { return m_sceneFxExpanded; }
    void setSceneFxExpanded(bool expanded);
    bool soundExpanded() const { return m_soundExpanded; }
    void setSoundExpanded(bool expanded);
    bool isFxRowExpanded(const QString& key) const { return m_expandedFxRows.contains(key); }
    void setFxRowExpanded(const QString& key, bool expanded);

    // The total frame of the track cell pressed last; it may lie beyond the
    // end of every layer.
    int clickedFrame() const;
    void setClickedFrame(int frame);

    ATLayerPanel* layerPanel() const { return m_layerPanel; }
    ATScrubBar* scrubBar() const { return m_scrubBar; }
    ATTrackContent* trackContent() const { return m_trackContent; }
    QScrollArea* trackScrollArea() const { return m_trackScroll; }
    QSlider* frameWidthSlider() const { return m_frameWidthSlider; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Keeps the frame at the left edge while the cell width changes.
    void changeCellWidth(int width);
    void clampVerticalScroll();
    void updateGeometryUpwards();
    int horizontalBarHeight() const;

    QWidget* m_toolRow = nullptr;
    QSlider* m_frameWidthSlider = nullptr;
    ATLayerPanel* m_layerPanel = nullptr;
    ATScrubBar* m_scrubBar = nullptr;
    QScrollArea* m_trackScroll = nullptr;
    ATTrackContent* m_trackContent = nullptr;
    QScrollBar* m_verticalBar = nullptr;
    QSet<quint64> m_expandedLayers;
    bool m_sceneFxExpanded = false;
    bool m_soundExpanded = false;
    QSet<QString> m_expandedFxRows;
};
