// The layer service is made here, with the one question every view asks of
// it; the commands live in LayerServiceCommands.cpp and LayerServiceFx.cpp.
#include "core/frames/LayerService.h"

#include "core/Hub.h"

LayerService::LayerService(Hub& hub)
    : HubService(hub) {}

LayerService::~LayerService() = default;

bool LayerService::getLayerVisible(int layerIndex) const {
    return layerIndex >= 0 && layerIndex < int(m_hub.layers.size()) &&
           m_hub.layers[std::size_t(layerIndex)].visible;
}
