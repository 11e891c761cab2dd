#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

class Frame;
class Group;
struct MorphChannel;

// Whether the weights leave every morph channel of the frame at rest: true
// without channels, without weights, or when no named channel is bent.
bool isAtMorphRest(const Frame& frame, const QMap<QString, double>& weights);
// A digest of the weights the map gives the frame's channels, each taken to
// the nearest thousandth: weights that look the same digest the same.
std::uint64_t morphWeightDigest(const Frame& frame, const QMap<QString, double>& weights);

// The channel's value at rest: 0 brought into its range.
double morphChannelRest(const MorphChannel& channel);
// The frame's first channel of exactly that name, or null.
const MorphChannel* findMorph(const Frame& frame, const QString& name);
// Every non-empty channel name over the clip's layers, frames (in frame
// order) and channels, once each, in order of first appearance.
QStringList collectMorphChannelNames(const Group& clip);
