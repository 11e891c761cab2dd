#pragma once

#include "core/DirectorService.h"

// What is selected on the canvas and in the timeline.
class SelectionService : public DirectorService {
    Q_OBJECT

public:
    explicit SelectionService(Director& director);
    ~SelectionService() override;

    int selectedSegmentId() const;
    // Whether the key holds every selected figure, and the first of them the
    // selected segment; false without a key.
    bool selectionFitsKey(const Frame* key) const;
    bool canRipOffSelectedSegment() const;
    void deselectTimelineRow();
    bool unlinkSelectedSegment();

    // Clicks that hit nothing on the current layer pick on the others.
    bool pickAcrossLayers = false;
    std::vector<int> selectedFrames{0};
    std::vector<int> selectedFigureIds;
    std::vector<std::pair<int, int>> selectedSegmentPairs;
    int primaryFigureId = -1;
    int selectedSegment = -1;
    int selectedPolyfill = -1;
    int selectionFocus = 0;
    TimelineRowSelection timelineSelection;
    int selectedEmitterId = -1;
    // The press point minus the dragged figure's position; (-1, -1) for none.
    QPointF grabOffset{-1.0, -1.0};

public slots:
    void topBarAttachFigureModeChanged(bool active);
    void topBarJoinFiguresModeChanged(bool active);
};
