#include "morphs/MorphWeights.h"

#include "model/Frame.h"
#include "model/Group.h"

QStringList collectMorphChannelNames(const Group& clip) {
    QStringList names;
    for (const Layer& layer : clip.clipLayers)
        for (const auto& [number, frame] : layer.frames)
            for (const MorphChannel& channel : frame.morphChannels)
                if (!channel.name.isEmpty() && !names.contains(channel.name))
                    names.append(channel.name);
    return names;
}
