#include "audio/TSoundTrackReaderWav.h"

#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackConverterWithoutResampling.h"
#include "audio/TSoundTrackT.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// Rates a sound card or a recording plausibly uses; outside them a header is
// taken as damaged (a tiny rate would blow up the working-format copy).
constexpr quint32 lowestRate = 1000;
constexpr quint32 highestRate = 768000;
constexpr quint16 pcmTag = 1;
constexpr quint16 floatTag = 3;
constexpr quint16 aLawTag = 6;
constexpr quint16 muLawTag = 7;
constexpr quint16 extensibleTag = 0xFFFE;

struct WavFormat {
    quint16 formatTag = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
};

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

// G.711 companded bytes to 16-bit linear values, as telephone-grade
// recorders and SoX write them.
qint16 muLawToLinear(quint8 code) {
    const int u = ~code & 0xFF;
    const int magnitude = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return qint16((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

qint16 aLawToLinear(quint8 code) {
    const int a = code ^ 0x55;
    const int segment = (a & 0x70) >> 4;
    int magnitude = (a & 0x0F) << 4;
    magnitude += segment == 0 ? 8 : 0x108;
    if (segment > 1)
        magnitude <<= segment - 1;
    return qint16((a & 0x80) ? magnitude : -magnitude);
}

bool knownLayout(const WavFormat& f) {
    switch (f.formatTag) {
    case pcmTag:
        return f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 ||
               f.bitsPerSample == 32;
    case floatTag:
        return f.bitsPerSample == 32;
    case aLawTag:
    case muLawTag:
        return f.bitsPerSample == 8;
    default:
        return false;
    }
}

// Where the samples are and how they are laid out.
struct WavLayout {
    WavFormat format;
    qint64 dataOffset = -1;
    qint64 dataLength = 0;
};

// Walks the chunks of a file of `size` bytes; `at(position, count)` gives
// up to `count` bytes from `position`. Every length is checked against the
// bytes present; a data chunk that claims more than the file holds is read as
// far as it goes.
std::optional<WavLayout> readLayout(qint64 size,
                                    const std::function<QByteArray(qint64, qint64)>& at) {
    const QByteArray riff = at(0, 12);
    if (size < 12 || riff.size() < 12 || std::memcmp(riff.constData() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<WavFormat> format;
    WavLayout layout;
    qint64 position = 12;
    while (position + 8 <= size) {
        const QByteArray header = at(position, 8);
        if (header.size() < 8)
            return std::nullopt;
        const qint64 length = u32(header.constData() + 4);
        position += 8;
        const qint64 available = size - position;
        if (std::memcmp(header.constData(), "fmt ", 4) == 0) {
            if (length < 16 || available < 16)
                return std::nullopt;
            const QByteArray bytes = at(position, std::min<qint64>({length, available, 26}));
            if (bytes.size() < 16)
                return std::nullopt;
            const char* f = bytes.constData();
            format = WavFormat{u16(f), u16(f + 2), u32(f + 4), u16(f + 12), u16(f + 14)};
            // An extensible header names the sample format in its sub-format
            // GUID, whose first two bytes are the plain format tag.
            if (format->formatTag == extensibleTag && bytes.size() >= 26)
                format->formatTag = u16(f + 24);
        } else if (std::memcmp(header.constData(), "data", 4) == 0) {
            layout.dataOffset = position;
            layout.dataLength = std::min(length, available);
        }
        position += length + (length & 1);
    }
    if (!format || layout.dataOffset < 0)
        return std::nullopt;
    const WavFormat& f = *format;
    if (!knownLayout(f) || (f.channels != 1 && f.channels != 2) || f.sampleRate < lowestRate ||
        f.sampleRate > highestRate || f.blockAlign != f.channels * (f.bitsPerSample / 8))
        return std::nullopt;
    layout.format = f;
    return layout;
}

// The samples of one block in the layout the file gives them, read in place
// where the file's own layout is a sample type and the bytes lie aligned for
// it; companded and 24-bit values are widened, and samples at an offset their
// type cannot be read at are copied, into a track of their own first.
std::unique_ptr<TSoundTrack> blockSamples(const WavFormat& f, const char* samples, qint64 frames) {
    const bool companded = f.formatTag == aLawTag || f.formatTag == muLawTag;
    // Companded bytes expand to 16-bit values on reading.
    const int bits = companded ? 16 : f.bitsPerSample;
    const TSoundFormat format{int(f.sampleRate), bits, f.channels, bits != 8,
                              companded ? pcmTag : f.formatTag};
    bool aligned = false;
    if (!companded && bits != 24) {
        std::unique_ptr<TSoundTrack> view;
        visitSoundSampleType(format, [&](auto tag) {
            using S = typename decltype(tag)::Sample;
            // A float chunk at byte 58, as SoX writes it, lies off its type's
            // alignment: read through a pointer there it is undefined.
            aligned = reinterpret_cast<quintptr>(samples) % alignof(S) == 0;
            if (!aligned)
                return;
            // Only read from: the conversion never writes its source.
            view = std::make_unique<TSoundTrackT<S>>(
                format.sampleRate, int(frames),
                reinterpret_cast<uchar*>(const_cast<char*>(samples)), nullptr, format.sampleType);
        });
        if (aligned)
            return view;
    }
    std::unique_ptr<TSoundTrack> track = TSoundTrack::create(format, int(frames));
    if (!track)
        return nullptr;
    const qint64 values = frames * f.channels;
    if (!companded && bits != 24) {
        std::memcpy(track->buffer(), samples, size_t(frames) * f.blockAlign);
    } else if (companded) {
        const auto decode = f.formatTag == muLawTag ? muLawToLinear : aLawToLinear;
        auto* out = reinterpret_cast<qint16*>(track->buffer());
        for (qint64 i = 0; i < values; ++i)
            out[i] = decode(quint8(samples[i]));
    } else {
        // Each three-byte value becomes the low three bytes of a word.
        uchar* out = track->buffer();
        for (qint64 i = 0; i < values; ++i) {
            std::memcpy(out + i * 4, samples + i * 3, 3);
            out[i * 4 + 3] = 0;
        }
    }
    return track;
}

// The data chunk as one track of 32-bit integers, converted block by block
// straight into it: only the final track is ever held whole, and reading
// makes no track per block but for companded and 24-bit files. `read(bytes)`
// hands out the next bytes of the chunk (null when they cannot be read).
std::unique_ptr<TSoundTrack> readSamples(const WavLayout& layout,
                                         const std::function<const char*(qint64)>& read) {
    const WavFormat& f = layout.format;
    const qint64 frames = layout.dataLength / f.blockAlign;
    if (frames > INT_MAX)
        return nullptr;
    std::unique_ptr<TSoundTrack> track =
        TSoundTrack::create(int(f.sampleRate), 32, f.channels, int(frames), true, 1);
    if (!track)
        return nullptr;
    constexpr qint64 blockFrames = 1 << 16;
    for (qint64 done = 0; done < frames;) {
        const qint64 count = std::min(blockFrames, frames - done);
        const char* samples = read(count * f.blockAlign);
        if (!samples)
            return nullptr;
        const std::unique_ptr<TSoundTrack> block = blockSamples(f, samples, count);
        const std::unique_ptr<TSoundTrack> into = track->extract(int(done), int(done + count - 1));
        if (!block || !convertFramesInto(*block, *into))
            return nullptr;
        done += count;
    }
    return track;
}

// The chunk headers of an opened file.
std::optional<WavLayout> layoutOfFile(QFile& file) {
    const auto at = [&file](qint64 position, qint64 count) {
        return file.seek(position) ? file.read(count) : QByteArray();
    };
    return readLayout(file.size(), at);
}

std::optional<WavLayout> layoutOfBytes(const QByteArray& bytes) {
    const auto at = [&bytes](qint64 position, qint64 count) {
        return QByteArray::fromRawData(bytes.constData() + position,
                                       std::min(count, bytes.size() - position));
    };
    return readLayout(bytes.size(), at);
}

std::optional<WavShape> shapeOf(const std::optional<WavLayout>& layout) {
    if (!layout)
        return std::nullopt;
    const qint64 frames = layout->dataLength / layout->format.blockAlign;
    if (frames > INT_MAX)
        return std::nullopt;
    return WavShape{int(layout->format.sampleRate), int(frames)};
}

} // namespace

std::unique_ptr<TSoundTrack> TSoundTrackReaderWav::load() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const std::optional<WavLayout> layout = layoutOfFile(file);
    if (!layout || !file.seek(layout->dataOffset))
        return nullptr;
    QByteArray block;
    return readSamples(*layout, [&file, &block](qint64 bytes) -> const char* {
        block.resize(bytes);
        return file.read(block.data(), bytes) == bytes ? block.constData() : nullptr;
    });
}

std::optional<WavShape> TSoundTrackReaderWav::shape() const {
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? shapeOf(layoutOfFile(file)) : std::nullopt;
}

std::optional<WavShape> wavShapeOf(const QByteArray& bytes) {
    return shapeOf(layoutOfBytes(bytes));
}

std::unique_ptr<TSoundTrack> loadWavFromBytes(const QByteArray& bytes) {
    const std::optional<WavLayout> layout = layoutOfBytes(bytes);
    if (!layout)
        return nullptr;
    qint64 position = layout->dataOffset;
    return readSamples(*layout, [&bytes, &position](qint64 count) {
        const char* samples = bytes.constData() + position;
        position += count;
        return samples;
    });
}
