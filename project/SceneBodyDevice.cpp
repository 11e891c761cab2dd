#include "project/SceneBodyDevice.h"

#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>

namespace {

// Deflate packs at most 1032 bytes into one: a stated size beyond that is a
// lie the reader need not wait for.
constexpr qint64 kMaxInflateRatio = 1032;
// The size prefix and the zlib header and trailer.
constexpr qint64 kFramingBytes = 4 + 2 + 4;
// Input zlib may have taken in without giving its output yet: the bits of
// a code and a match of up to 258 bytes, generously.
constexpr qint64 kHeldBytes = 64;

// The zlib stream's checksum. zlib's own reads a byte at a time and costs
// nearly half of inflating a body; this one takes sixteen bytes a step.
quint32 adler32Of(quint32 adler, const uchar* data, size_t size) {
    constexpr quint64 kBase = 65521;
    // The most bytes whose sums cannot overflow before they are reduced.
    constexpr size_t kChunk = 5552;
    quint64 a = adler & 0xffff;
    quint64 b = adler >> 16;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    // Each byte of a block counts in b once for every byte from it to the end.
    const __m128i lowWeights = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
    const __m128i highWeights = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
    const auto total = [](__m128i lanes) {
        alignas(16) quint32 parts[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(parts), lanes);
        return quint64(parts[0]) + parts[1] + parts[2] + parts[3];
    };
    while (size >= 16) {
        const size_t n = std::min(size, kChunk) & ~size_t(15);
        __m128i sums = zero;     // the bytes
        __m128i earlier = zero;  // the bytes of the blocks before each block
        __m128i weighted = zero; // each byte times its place from its block's end
        for (size_t at = 0; at < n; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            earlier = _mm_add_epi32(earlier, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
            weighted = _mm_add_epi32(
                weighted,
                _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), lowWeights),
                              _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), highWeights)));
        }
        b = (b + n * a + 16 * total(earlier) + total(weighted)) % kBase;
        a = (a + total(sums)) % kBase;
        data += n;
        size -= n;
    }
#endif
    while (size > 0) {
        const size_t n = std::min(size, kChunk);
        for (size_t i = 0; i < n; ++i) {
            a += data[i];
            b += a;
        }
        a %= kBase;
        b %= kBase;
        data += n;
        size -= n;
    }
    return quint32(b << 16 | a);
}

} // namespace

SceneBodyDevice::SceneBodyDevice(QByteArray plain)
    : m_source(std::move(plain)) {
    open(QIODevice::ReadOnly);
}

SceneBodyDevice::SceneBodyDevice(QByteArray compressed, qint64 limit)
    : m_source(std::move(compressed)) {
    open(QIODevice::ReadOnly);
    if (m_source.size() < 4) {
        fail();
        return;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(m_source.constData());
    m_stated = (qint64(bytes[0]) << 24) | (qint64(bytes[1]) << 16) | (qint64(bytes[2]) << 8) |
               qint64(bytes[3]);
    const qint64 deliverable =
        std::max<qint64>(0, m_source.size() - kFramingBytes) * kMaxInflateRatio;
    if (m_stated > limit || m_stated > deliverable) {
        fail();
        return;
    }
    // Empty data compresses to the bare size, without a stream.
    if (m_stated == 0 && m_source.size() == 4) {
        m_done = true;
        return;
    }
    // Inflated raw, so that the checksum is ours (adler32Of); the zlib
    // header is checked at the first read, where zlib would check it.
    m_stream = std::make_unique<z_stream_s>();
    if (inflateInit2(m_stream.get(), -MAX_WBITS) != Z_OK) {
        m_stream.reset();
        fail();
        return;
    }
    m_stream->next_in = reinterpret_cast<Bytef*>(m_source.data() + 4);
    m_stream->avail_in = uInt(m_source.size() - 4);
}

bool SceneBodyDevice::readHeader() {
    if (m_stream->avail_in < 2)
        return false;
    const uint method = m_stream->next_in[0];
    const uint flags = m_stream->next_in[1];
    const bool preset = flags & 0x20;
    if ((method << 8 | flags) % 31 != 0 || (method & 0x0f) != Z_DEFLATED || (method >> 4) > 7 ||
        preset)
        return false;
    m_stream->next_in += 2;
    m_stream->avail_in -= 2;
    m_headerRead = true;
    return true;
}

SceneBodyDevice::~SceneBodyDevice() {
    if (m_stream)
        inflateEnd(m_stream.get());
}

bool SceneBodyDevice::atEnd() const {
    return (m_done || m_failed) && QIODevice::bytesAvailable() == 0;
}

qint64 SceneBodyDevice::bytesAvailable() const {
    if (!m_stream)
        return m_source.size() - m_position + QIODevice::bytesAvailable();
    return QIODevice::bytesAvailable();
}

qint64 SceneBodyDevice::fail() {
    m_failed = true;
    m_done = true;
    m_source.clear();
    m_position = 0;
    // The reader sees the data end; it is told the rest by failed().
    return 0;
}

qint64 SceneBodyDevice::readData(char* data, qint64 maxSize) {
    if (m_done || maxSize <= 0)
        return 0;
    if (!m_stream) {
        const qint64 count = std::min(maxSize, m_source.size() - m_position);
        std::copy_n(m_source.constData() + m_position, count, data);
        m_position += count;
        m_done = m_position >= m_source.size();
        return count;
    }
    if (!m_headerRead && !readHeader())
        return fail();
    // One byte more than the stated size may come out: a stream that gives
    // it says more than it stated.
    const qint64 room = std::min<qint64>(maxSize, m_stated - qint64(m_stream->total_out) + 1);
    m_stream->next_out = reinterpret_cast<Bytef*>(data);
    m_stream->avail_out = uInt(std::min<qint64>(room, 1 << 30));
    const uLong before = m_stream->total_out;
    int result = Z_OK;
    while (result == Z_OK && m_stream->avail_out > 0 && m_stream->total_out == before)
        result = inflate(m_stream.get(), Z_NO_FLUSH);
    const qint64 produced = qint64(m_stream->total_out - before);
    if (qint64(m_stream->total_out) > m_stated)
        return fail();
    m_adler = adler32Of(m_adler, reinterpret_cast<const uchar*>(data), size_t(produced));
    // What is still to come must fit the bytes still to read: a body that
    // states a size only its best ratio could give, yet inflates far less,
    // is refused now rather than after inflating for minutes. zlib may hold
    // a match and a few bits between calls.
    const qint64 owed = m_stated - qint64(m_stream->total_out);
    if (result == Z_OK && owed > (qint64(m_stream->avail_in) + kHeldBytes) * kMaxInflateRatio)
        return fail();
    if (result == Z_STREAM_END) {
        // The checksum, big-endian, follows the raw stream.
        if (qint64(m_stream->total_out) != m_stated || m_stream->avail_in < 4)
            return fail();
        const uchar* sum = m_stream->next_in;
        if ((quint32(sum[0]) << 24 | quint32(sum[1]) << 16 | quint32(sum[2]) << 8 | sum[3]) !=
            m_adler)
            return fail();
        m_done = true;
        return produced;
    }
    // Z_BUF_ERROR with no output: the compressed bytes ran out early.
    if (result != Z_OK && produced == 0)
        return fail();
    return produced;
}
