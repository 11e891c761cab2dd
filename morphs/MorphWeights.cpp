/*
 * Gathers channel names, or one channel's stops and range, over the layers and frames of a clip.
 * The results are copied out and the clip is left unchanged.
 */
#include "morphs/MorphWeights.h"

#include "model/Frame.h"
#include "model/Group.h"

#include <algorithm>

QStringList collectMorphChannelNames(const Group& clip) {
    return collectMorphChannelNames(clip.clipLayers);
}

QStringList collectMorphChannelNames(const std::vector<Layer>& layers) {
    QStringList names;
    for (const Layer& layer : layers)
        for (const auto& [number, frame] : layer.frames)
            for (const MorphChannel& channel : frame.morphChannels)
                if (!channel.name.isEmpty() && !names.contains(channel.name))
                    names.append(channel.name);
    return names;
}

void clipChannelStops(const Group& clip, const QString& name, std::vector<double>& stops,
                      double& minimum, double& maximum) {
    minimum = 0.0;
    maximum = 1.0;
    std::vector<double> positions;
    for (const Layer& layer : clip.clipLayers) {
        for (const auto& [number, frame] : layer.frames) {
            const MorphChannel* channel = frame.findMorph(name);
            if (!channel)
                continue;
            for (const MorphStop& stop : channel->stops)
                positions.push_back(stop.pos);
            minimum = channel->min;
            maximum = channel->max;
        }
    }
    std::sort(positions.begin(), positions.end());
    // Sorting first lets one pass merge close positions. Each is measured against the last one
    // kept: were the tolerance 0.01, then 0.5, 0.505 and 0.512 would leave 0.5 and 0.512, since
    // 0.505 is dropped before 0.512 is tested.
    stops.clear();
    for (const double position : positions)
        if (stops.empty() || position - stops.back() >= MorphStopTolerance)
            stops.push_back(position);
}
