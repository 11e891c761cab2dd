#include "project/SceneBodyDevice.h"

#include "io/WideVectors.h"

#include <libdeflate.h>
#include <zlib.h>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Deflate packs at most 1032 bytes into one: a stated size beyond that is a
// lie the reader need not wait for.
constexpr qint64 kMaxInflateRatio = 1032;
// The size prefix and the zlib header and trailer.
constexpr qint64 kFramingBytes = 4 + 2 + 4;
// Input zlib may have taken in without giving its output yet: the bits of
// a code and a match of up to 258 bytes, generously.
constexpr qint64 kHeldBytes = 64;

// zlib streams; libdeflate inflates a whole stream in one call at about half
// zlib's CPU. The writer ends each of its pieces with an empty block on a
// byte (a sync flush, kPieceEnd), from where a stream can be taken up
// afresh: past the first piece of a large body, libdeflate inflates up to
// such ends, a piece at a time, with the window before as its first block.
constexpr qint64 kSegmentsFrom = 64 * 1024;
// Smaller bodies go by zlib alone: it would save little.
constexpr qint64 kSegmentsBodyMin = 1 << 20;
constexpr uchar kPieceEnd[] = {0x00, 0x00, 0xff, 0xff};
// A last block of fixed codes that holds only its end.
constexpr uchar kEmptyLastBlock[] = {0x03, 0x00};
// What deflate looks back over.
constexpr qsizetype kWindowBytes = 32 * 1024;
// The size prefix and the zlib header, before the deflate stream.
constexpr qsizetype kStreamStart = 4 + 2;
// A stored block's header: not the last, its type, its length and the
// length's complement, on a byte boundary.
constexpr qsizetype kStoredHeaderBytes = 5;

// The zlib stream's checksum, as a and b kept apart. zlib's own reads a byte
// at a time and costs nearly half of inflating a body; these take sixteen or
// thirty-two bytes a step, and find on the way whether the bytes are all
// plain text. With `Copy`, they are streamed on to `to` in the same pass
// (aligned stores past the caches: see readPiece).
constexpr quint64 kAdlerBase = 65521;
// The most bytes whose sums cannot overflow before they are reduced.
constexpr size_t kAdlerChunk = 5552;

struct Adler {
    quint64 a;
    quint64 b;
    bool plain = true; // no byte below 0x20 or above 0x7F
};

template <bool Copy> void adlerBytes(Adler& sum, const uchar* data, size_t size, char* to) {
    if constexpr (Copy)
        std::copy_n(data, size, to);
    for (size_t i = 0; i < size; ++i)
        sum.plain &= data[i] >= 0x20 && data[i] < 0x80;
    while (size > 0) {
        const size_t n = std::min(size, kAdlerChunk);
        for (size_t i = 0; i < n; ++i) {
            sum.a += data[i];
            sum.b += sum.a;
        }
        sum.a %= kAdlerBase;
        sum.b %= kAdlerBase;
        data += n;
        size -= n;
    }
}

#ifdef __SSE2__
quint64 laneTotal(__m128i lanes) {
    alignas(16) quint32 parts[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(parts), lanes);
    return quint64(parts[0]) + parts[1] + parts[2] + parts[3];
}

// Whole blocks of sixteen bytes; the bytes taken. `to` is 16-byte aligned.
template <bool Copy> size_t adlerBlocks16(Adler& sum, const uchar* data, size_t size, char* to) {
    const __m128i zero = _mm_setzero_si128();
    // Each byte of a block counts in b once for every byte from it to the end.
    const __m128i lowWeights = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
    const __m128i highWeights = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
    // Compared as signed, bytes from 0x80 up fall below a space too.
    const __m128i space = _mm_set1_epi8(0x20);
    __m128i odd = zero; // bytes that are not plain text
    size_t done = 0;
    while (size - done >= 16) {
        const size_t n = std::min(size - done, kAdlerChunk) & ~size_t(15);
        __m128i sums = zero;     // the bytes
        __m128i earlier = zero;  // the bytes of the blocks before each block
        __m128i weighted = zero; // each byte times its place from its block's end
        for (size_t at = done; at < done + n; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            if constexpr (Copy)
                _mm_stream_si128(reinterpret_cast<__m128i*>(to + at), bytes);
            odd = _mm_or_si128(odd, _mm_cmplt_epi8(bytes, space));
            earlier = _mm_add_epi32(earlier, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
            weighted = _mm_add_epi32(
                weighted,
                _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), lowWeights),
                              _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), highWeights)));
        }
        sum.b = (sum.b + n * sum.a + 16 * laneTotal(earlier) + laneTotal(weighted)) % kAdlerBase;
        sum.a = (sum.a + laneTotal(sums)) % kAdlerBase;
        done += n;
    }
    sum.plain &= _mm_movemask_epi8(odd) == 0;
    return done;
}

__attribute__((target("avx2"))) quint64 laneTotal(__m256i lanes) {
    return laneTotal(
        _mm_add_epi32(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1)));
}

// The same thirty-two bytes a step, where the processor has AVX2: a third
// of the work a byte. `to` is 32-byte aligned.
template <bool Copy>
__attribute__((target("avx2"))) size_t adlerBlocks32(Adler& sum, const uchar* data, size_t size,
                                                     char* to) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weights =
        _mm256_set_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i space = _mm256_set1_epi8(0x20);
    __m256i odd = zero;
    size_t done = 0;
    while (size - done >= 32) {
        const size_t n = std::min(size - done, kAdlerChunk) & ~size_t(31);
        __m256i sums = zero;
        __m256i earlier = zero;
        __m256i weighted = zero;
        for (size_t at = done; at < done + n; at += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
            if constexpr (Copy)
                _mm256_stream_si256(reinterpret_cast<__m256i*>(to + at), bytes);
            odd = _mm256_or_si256(odd, _mm256_cmpgt_epi8(space, bytes));
            earlier = _mm256_add_epi32(earlier, sums);
            sums = _mm256_add_epi32(sums, _mm256_sad_epu8(bytes, zero));
            // Byte times weight in pairs (at most 2 * 255 * 32), then in fours.
            weighted = _mm256_add_epi32(
                weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
        }
        sum.b = (sum.b + n * sum.a + 32 * laneTotal(earlier) + laneTotal(weighted)) % kAdlerBase;
        sum.a = (sum.a + laneTotal(sums)) % kAdlerBase;
        done += n;
    }
    sum.plain &= _mm256_movemask_epi8(odd) == 0;
    return done;
}
#endif

// The checksum after `data`; `plain` says whether they are all plain text.
template <bool Copy>
quint32 adler32Of(quint32 adler, const uchar* data, size_t size, char* to, bool& plain) {
    Adler sum{adler & 0xffff, adler >> 16};
#ifdef __SSE2__
    const bool avx2 = useAvx2();
    const size_t align = avx2 ? 32 : 16;
    // The bytes before `to`'s first aligned block go byte by byte.
    const size_t head =
        Copy ? std::min(size, size_t(-reinterpret_cast<quintptr>(to) & (align - 1))) : 0;
    adlerBytes<Copy>(sum, data, head, to);
    char* const blocksTo = Copy ? to + head : nullptr;
    const size_t done =
        head + (avx2 ? adlerBlocks32<Copy>(sum, data + head, size - head, blocksTo)
                     : adlerBlocks16<Copy>(sum, data + head, size - head, blocksTo));
    if constexpr (Copy) {
        // Streamed stores are ordered by no lock: seen before the piece is.
        _mm_sfence();
        to += done;
    }
    data += done;
    size -= done;
#endif
    adlerBytes<Copy>(sum, data, size, to);
    plain = sum.plain;
    return quint32(sum.b << 16 | sum.a);
}

// The stated size before the stream and the checksum after it.
quint32 bigEndian32(const uchar* bytes) {
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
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
    m_stated = bigEndian32(bytes);
    const qint64 deliverable =
        std::max<qint64>(0, m_source.size() - kFramingBytes) * kMaxInflateRatio;
    if (m_stated > limit || m_stated > deliverable) {
        fail();
        return;
    }
    if (m_stated >= kSegmentsBodyMin)
        m_segmentsFrom = kSegmentsFrom;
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
    // zlib only reads its input: a body shared with the caller stays shared,
    // not copied by data().
    m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_source.constData()) + 4);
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
    bool plain = false;
    return inflateInto(data, maxSize, nullptr, plain, false);
}

qint64 SceneBodyDevice::readPiece(char* to, qint64 maxSize, char* scratch, bool& plain) {
    plain = false;
    while (m_inSegments && !m_done && maxSize > 0) {
        const qint64 read = inflateSegment(to, maxSize, plain);
        if (read > 0 || m_done)
            return std::max<qint64>(read, 0);
        // Else zlib goes on (-1), or the piece held no bytes (an empty
        // block between two ends): the next one follows.
    }
    return m_stream && scratch ? inflateInto(scratch, maxSize, to, plain, true)
                               : inflateInto(to, maxSize, nullptr, plain, true);
}

bool SceneBodyDevice::atWholeBlockStart() const {
    // data_type: the bits zlib holds unused, +64 in the last block, +128 at
    // a block's start.
    return (m_stream->data_type & (128 | 64 | 63)) == 128;
}

void SceneBodyDevice::FreeDecompressor::operator()(libdeflate_decompressor* decompressor) const {
    libdeflate_free_decompressor(decompressor);
}

void SceneBodyDevice::beginSegments() {
    m_decompressor.reset(libdeflate_alloc_decompressor());
    uInt window = 0;
    inflateGetDictionary(m_stream.get(), nullptr, &window);
    m_segmentInput.resize(kStoredHeaderBytes + window);
    inflateGetDictionary(m_stream.get(),
                         reinterpret_cast<Bytef*>(m_segmentInput.data() + kStoredHeaderBytes),
                         &window);
    m_windowSize = window;
    m_segmentAt = reinterpret_cast<const char*>(m_stream->next_in) - m_source.constData();
    m_out = qint64(m_stream->total_out);
    // Without libdeflate's room the stream goes on in zlib's pieces.
    if (!m_decompressor)
        backToPieces();
}

void SceneBodyDevice::backToPieces() {
    // From a block's start on a byte zlib goes on with the window it had.
    m_inSegments = false;
    m_segmentsFrom = std::numeric_limits<qint64>::max();
    const auto* source = reinterpret_cast<const uchar*>(m_source.constData());
    if (inflateReset(m_stream.get()) != Z_OK ||
        inflateSetDictionary(
            m_stream.get(),
            reinterpret_cast<const Bytef*>(m_segmentInput.constData() + kStoredHeaderBytes),
            uInt(m_windowSize)) != Z_OK) {
        fail();
        return;
    }
    m_stream->next_in = const_cast<Bytef*>(source + m_segmentAt);
    m_stream->avail_in = uInt(m_source.size() - m_segmentAt);
    m_stream->total_out = uLong(m_out);
}

qint64 SceneBodyDevice::inflateSegment(char* to, qint64 maxSize, bool& plain) {
    const auto* source = reinterpret_cast<const uchar*>(m_source.constData());
    const uchar* const from = source + m_segmentAt;
    const qsizetype left = m_source.size() - m_segmentAt;
    const qint64 owed = m_stated - m_out;
    // The bytes that give about maxSize at the pace so far, a little less.
    const qsizetype budget = qsizetype(std::max<qint64>(
        1, maxSize * (m_segmentAt - kStreamStart) / std::max<qint64>(m_out, 1) * 15 / 16));
    // Up to the last end of a writer's piece within them, else the first;
    // none in their first half, so that a stream of many ends, empty blocks
    // most often, still goes a good way a call.
    qsizetype length = 0;
    for (const uchar* at = from + std::min<qsizetype>(left, budget / 2); at < from + left;) {
        const auto* mark = static_cast<const uchar*>(
            memmem(at, size_t(from + left - at), kPieceEnd, sizeof kPieceEnd));
        if (!mark)
            break;
        const qsizetype end = qsizetype(mark - from) + qsizetype(sizeof kPieceEnd);
        if (end > budget && length > 0)
            break;
        length = end;
        if (end > budget)
            break;
        at = mark + 1;
    }
    // The rest, when it is near: the stream's last block ends it.
    const bool last = length == 0 || left <= budget;
    if (last)
        length = left;
    if (last && owed > maxSize) {
        // A stream without such ends, or one that owes more than a piece.
        backToPieces();
        return -1;
    }
    const qsizetype window = m_windowSize;
    const qsizetype before = kStoredHeaderBytes + window;
    // libdeflate takes no window to begin from: it goes first as a stored
    // block, which gives it back as the first bytes out (the window stands
    // there already); a piece ends with an empty last block, so that it is a
    // whole stream.
    m_segmentInput.resize(before + length + (last ? 0 : qsizetype(sizeof kEmptyLastBlock)));
    auto* in = reinterpret_cast<uchar*>(m_segmentInput.data());
    in[0] = 0;
    in[1] = uchar(window);
    in[2] = uchar(window >> 8);
    in[3] = uchar(~window);
    in[4] = uchar(~window >> 8);
    std::memcpy(in + before, from, size_t(length));
    if (!last)
        std::memcpy(in + before + length, kEmptyLastBlock, sizeof kEmptyLastBlock);
    const qint64 room = last ? owed : std::min(owed, maxSize);
    // Inflated here, in this thread's cache, then streamed on to `to` as
    // zlib's pieces are.
    if (m_segmentOutput.size() < window + room)
        m_segmentOutput.resize(window + room);
    auto* const out = reinterpret_cast<uchar*>(m_segmentOutput.data());
    size_t inTaken = 0;
    size_t outGiven = size_t(window + room);
    // The last must give exactly what is owed (libdeflate fails it
    // otherwise, too short or too long); the others at most the room.
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        m_decompressor.get(), in, size_t(m_segmentInput.size()), out, size_t(window + room),
        &inTaken, last ? nullptr : &outGiven);
    if (!last && (result != LIBDEFLATE_SUCCESS || inTaken != size_t(m_segmentInput.size()))) {
        // Not a piece's end after all, or more than the room: zlib judges.
        backToPieces();
        return -1;
    }
    if (last && (result != LIBDEFLATE_SUCCESS || m_segmentInput.size() - qsizetype(inTaken) < 4))
        return fail();
    const qint64 produced = qint64(outGiven) - window;
    m_adler = adler32Of<true>(m_adler, out + window, size_t(produced), to, plain);
    m_out += produced;
    m_segmentAt += length;
    if (last) {
        if (bigEndian32(in + inTaken) != m_adler)
            return fail();
        m_done = true;
        m_inSegments = false;
        return produced;
    }
    // What is still to come must fit the bytes still to read, as with zlib.
    if (m_stated - m_out > (m_source.size() - m_segmentAt + kHeldBytes) * kMaxInflateRatio)
        return fail();
    // The next piece's window, in place in its stored block.
    const qsizetype kept = std::min<qsizetype>(window + produced, kWindowBytes);
    std::memcpy(in + kStoredHeaderBytes, out + window + produced - kept, size_t(kept));
    m_windowSize = kept;
    return produced;
}

qint64 SceneBodyDevice::inflateInto(char* data, qint64 maxSize, char* streamTo, bool& plain,
                                    bool mayStop) {
    if (m_done || m_inSegments || maxSize <= 0)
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
    if (mayStop && qint64(before) >= m_segmentsFrom) {
        // Block by block, up to a block that begins on a byte: the
        // writer's pieces end so (PipedBodyCompressor).
        while (result == Z_OK && m_stream->avail_out > 0 && !m_inSegments) {
            result = inflate(m_stream.get(), Z_BLOCK);
            m_inSegments = result == Z_OK && m_stream->total_out > before && atWholeBlockStart();
        }
        if (m_inSegments)
            beginSegments();
    } else {
        while (result == Z_OK && m_stream->avail_out > 0 && m_stream->total_out == before)
            result = inflate(m_stream.get(), Z_NO_FLUSH);
    }
    const qint64 produced = qint64(m_stream->total_out - before);
    if (qint64(m_stream->total_out) > m_stated)
        return fail();
    const auto* out = reinterpret_cast<const uchar*>(data);
    m_adler = streamTo ? adler32Of<true>(m_adler, out, size_t(produced), streamTo, plain)
                       : adler32Of<false>(m_adler, out, size_t(produced), nullptr, plain);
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
        if (bigEndian32(m_stream->next_in) != m_adler)
            return fail();
        m_done = true;
        return produced;
    }
    // Z_BUF_ERROR with no output: the compressed bytes ran out early.
    if (result != Z_OK && produced == 0)
        return fail();
    return produced;
}
