#pragma once

#include <QWidget>

class AdvancedTimeline;
class Director;

// The cell grid of the advanced timeline: one 28 px row per display row, one
// column per frame, inside the timeline's scroll area.
class ATTrackContent : public QWidget {
    Q_OBJECT

public:
    explicit ATTrackContent(AdvancedTimeline* timeline);

    // Sizes the grid to the rows and to the frames of the current layer, with
    // room past its end and past the playhead; no relayout when unchanged.
    void updateTrackExtent();

    // The frame of the last press; a scrub of the ruler sets it too.
    int clickedFrame = 0;

signals:
    void frameSelected(int totalFrame);
    void activeLayerChanged();

private:
    AdvancedTimeline* timeline = nullptr;
    Director* director = nullptr;
};
