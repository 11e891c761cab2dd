// The marker service is made here, with the flag the timeline reads; the
// commands live in MarkerServiceCommands.cpp.
#include "core/frames/MarkerService.h"

#include "core/Hub.h"
#include "core/ProjectSections.h"

MarkerService::MarkerService(Hub& hub)
    : HubService(hub) {}

MarkerService::~MarkerService() = default;

void MarkerService::takeLoadedProject(ProjectSections&) {
    updateHasMarkers();
}

void MarkerService::updateHasMarkers() {
    m_hub.hasMarkers = !m_hub.markers.empty();
}
