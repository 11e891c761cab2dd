#include "stopmotion/StopMotionLayer.h"

#include "core/Hub.h"
#include "stopmotion/StopMotionService.h"

namespace {
int firstStopMotionLayer(const Hub& director) {
    for (std::size_t i = 0; i < director.layers.size(); ++i) {
        if (director.layers[i].role == Layer::StopMotion)
            return int(i);
    }
    return -1;
}
} // namespace

int StopMotionService::ensureStopMotionLayer() {
    const int existing = firstStopMotionLayer(m_director);
    if (existing >= 0)
        return existing;
    Layer layer;
    layer.name = tr("Stop Motion");
    layer.role = Layer::StopMotion;
    layer.frames[0] = Frame();
    m_director.layers.push_back(std::move(layer));
    m_director.markModified();
    return int(m_director.layers.size()) - 1;
}

int stopMotionLayerEnd(const Hub* director) {
    if (!director)
        return 0;
    const int index = firstStopMotionLayer(*director);
    if (index < 0)
        return 0;
    const Layer& layer = director->layers[std::size_t(index)];
    const bool holdsContent =
        std::any_of(layer.frames.begin(), layer.frames.end(),
                    [](const auto& key) { return !key.second.figures.empty(); });
    return holdsContent ? layer.length() : 0;
}
