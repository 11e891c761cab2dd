#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// One brush of a Photoshop brush file (".abr") as read: its tip shape, the
// dynamics that have a counterpart here, the features that have none, and
// the sampled tip (white, alpha = sample value; null for computed brushes).
struct AbrBrush {
    QString name;
    double diameter = 64.0;
    double hardness = 100.0;
    double angle = 0.0;
    double roundness = 100.0;
    double spacing = 25.0;
    bool flipX = false;
    bool flipY = false;
    bool sizeJitterOn = false;
    double sizeJitter = 0.0;
    bool angleJitterOn = false;
    double angleJitter = 0.0;
    bool angleFollowsDirection = false;
    bool scatterOn = false;
    double scatter = 0.0;
    std::int32_t count = 1;
    bool colorDynamicsOn = false;
    double hue = 0.0;
    double saturation = 0.0;
    double brightness = 0.0;
    bool opacityJitterOn = false;
    double opacityJitter = 0.0;
    bool dualBrush = false;
    bool texture = false;
    bool wetEdges = false;
    bool noiseOrAirbrush = false;
    QImage tip;
};

// Either an error (and no brushes) or the brushes with any warnings.
struct AbrReadResult {
    QList<AbrBrush> brushes;
    QString error;
    QStringList warnings;
};

// Files past this size are refused unread.
constexpr std::int64_t kAbrMaxFileBytes = 256LL * 1024 * 1024;

AbrReadResult readAbrFile(const QString& path);
// The same reading of a file already in memory.
AbrReadResult readAbrBytes(const QByteArray& bytes);
