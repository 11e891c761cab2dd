/*
 * Reads WAV data into a track of 32-bit integer samples at the file's own rate. The chunks are
 * walked once to find the format and the samples, the header is checked, and the samples are
 * copied into a track of the file's layout, which is then converted if needed. Unusable input
 * gives a null pointer and no further detail.
 */
#include "sound/TSoundTrackReaderWav.h"

#include "sound/TSoundTrack.h"

#include <QFile>
#include <QtEndian>

#include <climits>
#include <cstring>
#include <optional>

namespace {

// Rates a sound card or a recording plausibly uses; outside them a header is
// taken as damaged (a tiny rate would blow up the working-format copy).
constexpr quint32 lowestRate = 1000;
constexpr quint32 highestRate = 768000;
constexpr quint16 extensibleTag = 0xFFFE;

struct WavFormat {
    quint16 formatTag = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
};

// Works on any byte address, aligned or not. The caller must have checked that the bytes are
// there.
quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

} // namespace

// Loads the whole file into memory before parsing. A file that cannot be opened gives null, as
// does one too short for the header.
std::unique_ptr<TSoundTrack> TSoundTrackReaderWav::load() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return loadWavFromBytes(file.readAll());
}

std::unique_ptr<TSoundTrack> loadWavFromBytes(const QByteArray& bytes) {
    const qint64 size = bytes.size();
    if (size < 12 || std::memcmp(bytes.constData() + 8, "WAVE", 4) != 0)
        return nullptr;
    const char* data = bytes.constData();

    std::optional<WavFormat> format;
    // Stays -1 until a data chunk is seen, which tells a missing chunk from an empty one: an empty
    // one is accepted and gives a track without samples.
    qint64 dataOffset = -1;
    qint64 dataLength = 0;
    qint64 position = 12;
    while (position + 8 <= size) {
        const char* id = data + position;
        // Held in 64 bits, so adding even the largest 32-bit chunk length to the position cannot
        // overflow.
        const qint64 length = u32(data + position + 4);
        position += 8;
        const qint64 available = size - position;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (length < 16 || available < 16)
                return nullptr;
            const char* f = data + position;
            format = WavFormat{u16(f), u16(f + 2), u32(f + 4), u16(f + 12), u16(f + 14)};
            // An extensible header names the sample format in its sub-format
            // GUID, whose first two bytes are the plain format tag.
            if (format->formatTag == extensibleTag && length >= 26 && available >= 26)
                format->formatTag = u16(f + 24);
        } else if (std::memcmp(id, "data", 4) == 0) {
            dataOffset = position;
            // A recording cut short claims more than it holds; only the bytes present are used.
            dataLength = std::min(length, available);
        }
        // Chunks are padded to an even size, so a length of 5 moves on by 6. Unknown chunks are
        // skipped the same way.
        position += length + (length & 1);
    }
    if (!format || dataOffset < 0)
        return nullptr;

    const WavFormat& f = *format;
    const int bits = f.bitsPerSample;
    const bool knownBits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // The block size must match channels and bits, 6 for 24-bit stereo for example, because the
    // copies below rely on samples being packed without gaps.
    if (!knownBits || (f.channels != 1 && f.channels != 2) || f.sampleRate < lowestRate ||
        f.sampleRate > highestRate || f.blockAlign != f.channels * (bits / 8))
        return nullptr;
    // Bytes after the last whole frame are dropped. The count has to fit an int, the type handed
    // to create.
    const qint64 frames = dataLength / f.blockAlign;
    if (frames > INT_MAX)
        return nullptr;

    // Samples count as signed except at 8 bits, where WAV stores them unsigned.
    std::unique_ptr<TSoundTrack> track = TSoundTrack::create(int(f.sampleRate), bits, f.channels,
                                                             int(frames), bits != 8, f.formatTag);
    if (!track)
        return nullptr;
    const char* samples = data + dataOffset;
    if (bits == 24) {
        // Each three-byte value becomes the low three bytes of a word.
        const qint64 values = frames * f.channels;
        // Source and target advance at different steps: value 2 is read from bytes 6 to 8 and
        // written to bytes 8 to 11.
        uchar* out = track->buffer();
        for (qint64 i = 0; i < values; ++i) {
            std::memcpy(out + i * 4, samples + i * 3, 3);
            out[i * 4 + 3] = 0;
        }
    } else if (frames > 0) {
        std::memcpy(track->buffer(), samples, std::size_t(frames * f.blockAlign));
    }
    // Already in the working format, so no conversion is needed.
    if (bits == 32 && f.formatTag == 1)
        return track;
    const TSoundFormat integer{int(f.sampleRate), 32, f.channels, true, 1};
    return TSoundTrack::convert(*track, integer);
}
