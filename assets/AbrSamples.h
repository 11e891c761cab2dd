#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>

#include <cstdint>

class AbrByteReader;

// A sampled brush tip of a Photoshop brush file: its identifier as stored
// and the decoded tip (null when it could not be decoded).
struct AbrSample {
    QByteArray id;
    QImage image;
};

// A tip is at most this many samples a side.
constexpr int kAbrMaxTipSide = 8192;
// All tips of one file together hold at most this many samples, so a small
// file of run-length tips cannot expand into gigabytes of images.
constexpr std::int64_t kAbrMaxFileTipSamples = 256LL * 1000 * 1000;

// What the tips of one file may still take, and the warnings met on the way
// (each text once).
struct AbrTipDecoding {
    std::int64_t samplesLeft = kAbrMaxFileTipSamples;
    QStringList warnings;

    void warn(const QString& text);
};

// Reads a tip header and its rows at the reader's position; null when the
// header is refused or the rows are cut short.
QImage decodeAbrTip(AbrByteReader& reader, AbrTipDecoding& decoding);
// Appends every sample of a "samp" block, in block order; subversion 2 uses
// the channel-list layout.
void readAbrSamples(const QByteArray& block, int subversion, QList<AbrSample>& samples,
                    AbrTipDecoding& decoding);
// White everywhere, the gray value as alpha; a null image stays null.
QImage grayToWhiteAlpha(const QImage& gray);
