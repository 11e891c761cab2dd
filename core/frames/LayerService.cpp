#include "core/frames/LayerService.h"

#include "core/Hub.h"

LayerService::LayerService(Hub& director)
    : DirectorService(director) {}

LayerService::~LayerService() = default;

bool LayerService::getLayerVisible(int layerIndex) const {
    return layerIndex >= 0 && layerIndex < int(m_director.layers.size()) &&
           m_director.layers[std::size_t(layerIndex)].visible;
}
