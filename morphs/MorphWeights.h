#pragma once

#include <QMap>
#include <QString>

#include <cstdint>

class Frame;

// Whether the weights leave every morph channel of the frame at rest: true
// without channels, without weights, or when no named channel is bent.
bool isAtMorphRest(const Frame& frame, const QMap<QString, double>& weights);
// A digest of the weights the map gives the frame's channels, each taken to
// the nearest thousandth: weights that look the same digest the same.
std::uint64_t morphWeightDigest(const Frame& frame, const QMap<QString, double>& weights);
