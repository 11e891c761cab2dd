#pragma once

#include "core/HubService.h"

struct ClipSelectionContext;

// What is selected on the canvas and in the timeline.
class SelectionService : public HubService {
    Q_OBJECT

public:
    explicit SelectionService(Hub& hub);
    void clearSceneState() override;
    ~SelectionService() override;

    // The figure's index in the current layer's key at the frame; -1 when the
    // frame is no key there or the figure is absent.
    int figureIndexInKey(int frame, int figureId) const;
    int selectedSegmentId() const;
    // The segment a segment edit reaches: the first picked segment, else the
    // selected segment of the first selected figure. The figure is -1 when
    // none is picked, the segment -1 when the figure is picked whole.
    std::pair<int, int> segmentEditTarget() const;
    ClipSelectionContext& resolveSelectionContext(ClipSelectionContext& context) const;
    // The bone tool edits the selected segment: it shows a picture, or some
    // picture of its figure is bound to it.
    bool selectedSegmentIsRigTarget() const;
    // A figure of one picture, as a dropped picture is, needs no segment
    // picked first: its picture becomes the selected segment. True when the
    // selected segment is a rig target after.
    bool pickRigTarget();
    // The figure hanging at the selected segment of the one selected figure, or -1.
    int figureAttachedAtSelectedSegment() const;
    // Left and right step the timeline's keys rather than move the selection.
    bool arrowKeysTargetFrames() const;
    // Whether the key holds every selected figure, the first of them the
    // selected segment, and every picked segment; false without a key.
    bool selectionFitsKey(const Frame* key) const;
    bool canRipOffSelectedSegment() const;
    void deselectTimelineRow();
    // A double click on a segment selects it with every segment below it.
    bool selectSegmentBranch();
    // Every route that picks on the canvas goes through these. One figure is
    // picked alone, with one of its segments or none: a segment list picked
    // before (a branch, a lasso) names other figures, maybe on another layer,
    // and Alt+L and the segment edits read that list first.
    void pickFigure(int figureId, int segmentId = -1);
    // One segment picked as the segment list's only entry, its figure the
    // picked one: a polyfill picked before goes, on this figure too.
    void pickSegment(int figureId, int segmentId);
    // Figures picked together, the last of them the primary one.
    void pickFigures(const std::vector<int>& figureIds);
    // Nothing picked on the canvas; the picked keys stay.
    void clearPick();
    // A figure just placed (dropped, pasted, imported, drawn from an action)
    // is picked whole, and the canvas shows figures as picked.
    void pickPlacedFigure(int figureId);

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
    void selectAll(bool ignored = false);
    void topBarAttachFigureModeChanged(bool active);
    void topBarJoinFiguresModeChanged(bool active);
};
