/*
 * Turns the records of a "samp" block into white images whose alpha is the tip's gray value.
 * readAbrSamples cuts the block into length-prefixed records and passes each to decodeAbrTip,
 * directly or, for subversion 2, through the channel list. One AbrTipDecoding travels through all
 * these calls, so the tips draw on a common sample budget and add to a common warning list. A tip
 * that cannot be decoded gives a null image and does not end the block.
 */
#include "assets/AbrSamples.h"

#include "assets/AbrDescriptor.h"

#include <QObject>

#include <cstring>

namespace {

constexpr std::uint32_t kMaxChannels = 512;

QString truncatedTipWarning() {
    return QObject::tr("A sampled brush tip was truncated and was skipped.");
}

// The fewest bytes the rows can take: raw rows in full, run-length rows at
// least two bytes for every 128 samples.
std::int64_t leastRowBytes(std::int64_t rowBytes, int height, bool packed) {
    // A packed run covers at most 128 bytes and takes two, so an 8-bit row 300 wide needs at least
    // (300 + 127) / 128 = 3 runs, or 6 bytes.
    return packed ? std::int64_t(height) * 2 * ((rowBytes + 127) / 128) : rowBytes * height;
}

} // namespace

void AbrTipDecoding::warn(const QString& text) {
    if (!warnings.contains(text))
        warnings.append(text);
}

QImage decodeAbrTip(AbrByteReader& reader, AbrTipDecoding& decoding) {
    std::uint32_t top = 0, left = 0, bottom = 0, right = 0;
    std::uint16_t depth = 0;
    std::uint8_t compression = 0;
    if (!reader.readUInt32(top) || !reader.readUInt32(left) || !reader.readUInt32(bottom) ||
        !reader.readUInt32(right) || !reader.readUInt16(depth) || !reader.readUInt8(compression))
        return {};
    // The order of the edges has to be settled before the unsigned subtractions below: a right
    // edge left of the left one would wrap to a huge span.
    if (right <= left || bottom <= top || (depth != 8 && depth != 16) || compression > 1)
        return {};
    const std::uint32_t spanX = right - left;
    const std::uint32_t spanY = bottom - top;
    if (spanX > std::uint32_t(kAbrMaxTipSide) || spanY > std::uint32_t(kAbrMaxTipSide)) {
        decoding.warn(QObject::tr("A brush tip larger than %1 pixels a side was skipped.")
                          .arg(kAbrMaxTipSide));
        return {};
    }
    const int width = int(spanX);
    const int height = int(spanY);
    const bool packed = compression == 1;
    const int rowBytes = width * (depth == 16 ? 2 : 1);
    // Packed rows are preceded by a table of two bytes per row. It is stepped over because the
    // rows are read one after another until each is full.
    if (packed && !reader.skip(std::int64_t(height) * 2)) {
        decoding.warn(truncatedTipWarning());
        return {};
    }
    // Checked before the image is made: the rows must fit what remains.
    if (leastRowBytes(rowBytes, height, packed) > reader.remaining()) {
        decoding.warn(truncatedTipWarning());
        return {};
    }
    // Multiplied in 64 bits and compared with what earlier tips left. Tips of 8192 x 8192 take
    // 67,108,864 samples each, so three fit the budget and a fourth is refused.
    const std::int64_t samples = std::int64_t(width) * height;
    if (samples > decoding.samplesLeft) {
        decoding.warn(
            QObject::tr("The brush tips of this file hold more than %1 million pixels in all; "
                        "the tips past that were skipped.")
                .arg(kAbrMaxFileTipSamples / 1000000));
        return {};
    }
    QImage gray(width, height, QImage::Format_Grayscale8);
    if (gray.isNull())
        return {};
    // Charged before the rows are read, so a tip that turns out to be cut short still uses up its
    // share.
    decoding.samplesLeft -= samples;
    QByteArray row;
    for (int y = 0; y < height; ++y) {
        const bool read =
            packed ? reader.readPackBits(rowBytes, row) : reader.readBytes(rowBytes, row);
        // One short row discards the whole tip; a partly filled image is not returned.
        if (!read) {
            decoding.warn(truncatedTipWarning());
            return {};
        }
        uchar* line = gray.scanLine(y);
        if (depth == 16) {
            // Of each 16-bit sample only the first byte is kept, the high one in the big-endian
            // file: 0x80FF becomes 0x80.
            for (int x = 0; x < width; ++x)
                line[x] = uchar(row.at(2 * x));
        } else {
            // Copied row by row because QImage pads its lines to four bytes: a row 5 wide occupies
            // 8.
            std::memcpy(line, row.constData(), std::size_t(width));
        }
    }
    return grayToWhiteAlpha(gray);
}

QImage grayToWhiteAlpha(const QImage& gray) {
    if (gray.isNull())
        return {};
    // Conversion to one byte per pixel lets the loop below index by x, whatever format the caller
    // passed.
    const QImage source = gray.convertToFormat(QImage::Format_Grayscale8);
    // ARGB32 is not premultiplied, so the colour stays white even where alpha is 0.
    QImage tip(source.size(), QImage::Format_ARGB32);
    if (tip.isNull())
        return {};
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(tip.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            out[x] = qRgba(255, 255, 255, in[x]);
    }
    return tip;
}

namespace {

// The channel-list layout: the first channel entry whose tip decodes.
QImage readChannelListTip(AbrByteReader& record, AbrTipDecoding& decoding) {
    // The rectangle is read only to move past its 16 bytes; the tip's size comes from the
    // channel's own header.
    QByteArray rectangle;
    std::uint32_t channels = 0;
    if (!record.skip(2) || !record.skip(2) || !record.skip(4) || !record.skip(4) ||
        !record.readBytes(16, rectangle) || !record.readUInt32(channels) || channels == 0 ||
        channels > kMaxChannels)
        return {};
    for (std::uint32_t i = 0; i < channels; ++i) {
        std::uint32_t written = 0;
        if (!record.readUInt32(written))
            return {};
        // An unwritten channel consists of this field alone, so no length may be read for it.
        if (written == 0)
            continue;
        std::uint32_t length = 0;
        if (!record.readUInt32(length))
            return {};
        if (length == 0)
            continue;
        QByteArray channelBytes;
        // The channel's bytes are taken out whole, which leaves the record at the next channel
        // even if decoding this one stops halfway.
        if (!record.readBytes(length, channelBytes))
            return {};
        AbrByteReader channel(channelBytes);
        if (!channel.skip(4))
            continue;
        const QImage tip = decodeAbrTip(channel, decoding);
        if (!tip.isNull())
            return tip;
    }
    return {};
}

} // namespace

void readAbrSamples(const QByteArray& block, int subversion, QList<AbrSample>& samples,
                    AbrTipDecoding& decoding) {
    AbrByteReader reader(block);
    while (!reader.atEnd()) {
        std::uint32_t length = 0;
        // Fewer than four bytes left over end the block without a warning.
        if (!reader.readUInt32(length))
            return;
        QByteArray recordBytes;
        if (!reader.readBytes(length, recordBytes)) {
            decoding.warn(truncatedTipWarning());
            return;
        }
        // Records are padded to a multiple of four: length 10 gives 4 - 2 = 2, while length 8
        // gives 4 - 0 = 4, which the outer remainder turns into 0.
        const int padding = int((4 - length % 4) % 4);
        // The last record may come without its padding, which is accepted.
        if (reader.remaining() >= padding)
            reader.skip(padding);

        // A separate reader confines a malformed record to its own bytes; the outer reader already
        // stands at the next one.
        AbrByteReader record(recordBytes);
        std::uint8_t idLength = 0;
        AbrSample sample;
        // Without a readable id the record is left out altogether.
        if (!record.readUInt8(idLength) || !record.readBytes(idLength, sample.id))
            continue;
        if (subversion == 2)
            sample.image = readChannelListTip(record, decoding);
        else if (record.skip(10))
            sample.image = decodeAbrTip(record, decoding);
        // Appended even when the image is null, so the id stays listed although its tip was not
        // decoded.
        samples.append(sample);
    }
}
