#include "core/frames/MarkerService.h"

#include "core/Hub.h"

MarkerService::MarkerService(Hub& director)
    : DirectorService(director) {}

MarkerService::~MarkerService() = default;

void MarkerService::updateHasMarkers() {
    m_director.hasMarkers = !m_director.markers.empty();
}
