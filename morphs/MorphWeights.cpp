#include "morphs/MorphWeights.h"

#include "model/Frame.h"
#include "model/Group.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// A weight as the channel shows it: to the nearest thousandth.
qint64 shownWeight(double weight) {
    return std::llround(weight * 1000.0);
}

} // namespace

bool isAtMorphRest(const Frame& frame, const QMap<QString, double>& weights) {
    if (frame.morphChannels.empty() || weights.isEmpty())
        return true;
    for (const MorphChannel& channel : frame.morphChannels) {
        const auto weight = weights.constFind(channel.name);
        if (weight != weights.constEnd() && shownWeight(*weight) != 0)
            return false;
    }
    return true;
}

std::uint64_t morphWeightDigest(const Frame& frame, const QMap<QString, double>& weights) {
    std::uint64_t digest = 1469598103934665603ull;
    for (const MorphChannel& channel : frame.morphChannels) {
        const auto weight = weights.constFind(channel.name);
        if (weight == weights.constEnd())
            continue;
        digest = (digest ^ std::uint64_t(qHash(channel.name))) * 1099511628211ull;
        digest = (digest ^ std::uint64_t(shownWeight(*weight))) * 1099511628211ull;
    }
    return digest;
}

double morphChannelRest(const MorphChannel& channel) {
    // A range turned round in a file still gives one value.
    return std::min(std::max(0.0, channel.min), channel.max);
}

const MorphChannel* findMorph(const Frame& frame, const QString& name) {
    for (const MorphChannel& channel : frame.morphChannels)
        if (channel.name == name)
            return &channel;
    return nullptr;
}

QStringList collectMorphChannelNames(const Group& clip) {
    QStringList names;
    for (const Layer& layer : clip.clipLayers)
        for (const auto& [number, frame] : layer.frames)
            for (const MorphChannel& channel : frame.morphChannels)
                if (!channel.name.isEmpty() && !names.contains(channel.name))
                    names.append(channel.name);
    return names;
}
