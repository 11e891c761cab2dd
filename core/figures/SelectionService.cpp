// The selection service is made here; its commands live in
// SelectionServiceCommands.cpp.
#include "core/figures/SelectionService.h"

#include "core/Hub.h"

// Holds the selection's setup and its reset for a scene. The reset fills in the timeline selection
// before calling deselectTimelineRow, which reads its kind, and ends with frame 0 as the only
// selected frame.
SelectionService::SelectionService(Hub& hub)
    : HubService(hub) {}

SelectionService::~SelectionService() = default;

void SelectionService::clearSceneState() {
    timelineSelection = TimelineRowSelection();
    timelineSelection.kind = TimelineRowSelection::KeyFrame;
    timelineSelection.row = 0;
    timelineSelection.key = 0;
    timelineSelection.frame = 0;
    deselectTimelineRow();
    selectionFocus = 0;
    clearPick();
    selectedEmitterId = -1;
    selectedFrames = {0};
}
