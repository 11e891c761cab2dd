#pragma once

#include "model/MorphChannel.h"

#include <QStringList>

class Group;

// Every non-empty channel name over the clip's layers, frames (in frame
// order) and channels, once each, in order of first appearance.
QStringList collectMorphChannelNames(const Group& clip);
