#include "project/SceneBodyDevice.h"

#include <zlib.h>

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
    m_stream = std::make_unique<z_stream_s>();
    if (inflateInit(m_stream.get()) != Z_OK) {
        m_stream.reset();
        fail();
        return;
    }
    m_stream->next_in = reinterpret_cast<Bytef*>(m_source.data() + 4);
    m_stream->avail_in = uInt(m_source.size() - 4);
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
    // What is still to come must fit the bytes still to read: a body that
    // states a size only its best ratio could give, yet inflates far less,
    // is refused now rather than after inflating for minutes. zlib may hold
    // a match and a few bits between calls.
    const qint64 owed = m_stated - qint64(m_stream->total_out);
    if (result == Z_OK && owed > (qint64(m_stream->avail_in) + kHeldBytes) * kMaxInflateRatio)
        return fail();
    if (result == Z_STREAM_END) {
        if (qint64(m_stream->total_out) != m_stated)
            return fail();
        m_done = true;
        return produced;
    }
    // Z_BUF_ERROR with no output: the compressed bytes ran out early.
    if (result != Z_OK && produced == 0)
        return fail();
    return produced;
}
