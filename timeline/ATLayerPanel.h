#pragma once

#include <QWidget>

class AdvancedTimeline;

// The left column of the advanced timeline: the name and controls of each
// display row, beside the row's cells in the track area.
class ATLayerPanel : public QWidget {
    Q_OBJECT

public:
    explicit ATLayerPanel(AdvancedTimeline* timeline);

    // The track area's vertical scroll value; rows are drawn that much higher.
    int scrollY = 0;

signals:
    void visibilityToggled(int row, bool visible);
    void activeLayerChanged();
    void wheelScrolled(int delta);

private:
    AdvancedTimeline* timeline = nullptr;
};
