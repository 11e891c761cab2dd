#pragma once

#include <QWidget>

class AdvancedTimeline;
class QPainter;
struct TimelineRow;

// The left column of the advanced timeline: beside each row of the track
// area, the name and controls of what the row stands for (expander arrows,
// the layer colour chip, eyes, the speaker, locks, the collapsed layer's
// opacity, the opacity and volume sliders, effect icons).
class ATLayerPanel : public QWidget {
    Q_OBJECT

public:
    explicit ATLayerPanel(AdvancedTimeline* timeline);

    // The track area's vertical scroll value; rows are drawn that much higher.
    int scrollY = 0;

    // The stack opacity of the layer's effects at the playhead, in percent;
    // 100 for a bad layer index.
    static int layerOpacityPercent(int layer);

signals:
    void visibilityToggled(int row, bool visible);
    void activeLayerChanged();
    void wheelScrolled(int delta);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintRow(QPainter& painter, int index, const TimelineRow& row) const;

    AdvancedTimeline* timeline;
    // The row under the mouse: its icons are drawn highlighted.
    int hoverRow = -1;
};
