#pragma once

#include "model/MorphChannel.h"

#include <QStringList>

#include <vector>

class Group;
class Layer;

// Every non-empty channel name over the clip's layers, frames (in frame
// order) and channels, once each, in order of first appearance.
QStringList collectMorphChannelNames(const Group& clip);
QStringList collectMorphChannelNames(const std::vector<Layer>& layers);
// The channel's stops over every drawing of the clip, sorted, close ones
// merged, and its range as the last drawing holding it has it (0 to 1 when
// none does).
void clipChannelStops(const Group& clip, const QString& name, std::vector<double>& stops,
                      double& minimum, double& maximum);
