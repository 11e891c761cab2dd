/*
 * Body bytes pass from the filling buffer into blocks, through deflate, and onto one output in
 * body order. The writer's thread alone touches the filling buffer, the spare buffers, the output
 * and its checksum. The block queues, each block's deflated flag and the stopping flag are shared
 * with the threads under one mutex. finish() must wait for every block before it stops the
 * threads, since a stopping thread leaves waiting blocks undone.
 */
#include "project/PipedBodyCompressor.h"

#include "geometry/ParallelJobs.h"

#include <zlib.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

// What deflate can look back over: a block's dictionary.
constexpr qsizetype kDictionaryBytes = 32 * 1024;
// The zlib header deflate writes at the default level with its full window.
constexpr char kZlibHeader[] = {char(0x78), char(0x9c)};

} // namespace

struct PipedBodyCompressor::Block {
    QByteArray input; // the dictionary, then the block's own bytes
    qsizetype dictionary = 0;
    bool last = false;
    QByteArray output;
    uLong adler = 1;
    // Written and read under m_mutex, and set after a failure too, so that a writer waiting for
    // the block wakes either way.
    bool deflated = false;
    bool failed = false;

    qsizetype ownBytes() const { return input.size() - dictionary; }
};

// One raw deflate stream, reset for every block it deflates.
class BlockDeflater {
public:
    BlockDeflater() {
        // Negative window bits give raw deflate, with no header or trailer per block; the joined
        // stream gets one of each from the constructor and finish().
        m_ready = deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                               Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~BlockDeflater() {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    BlockDeflater(const BlockDeflater&) = delete;
    BlockDeflater& operator=(const BlockDeflater&) = delete;

    // Fills the block's output and Adler-32; false when zlib failed.
    bool deflateBlock(PipedBodyCompressor::Block& block);

private:
    z_stream m_stream{};
    bool m_ready = false;
};

bool BlockDeflater::deflateBlock(PipedBodyCompressor::Block& block) {
    auto* data = reinterpret_cast<Bytef*>(block.input.data());
    const auto own = uInt(block.ownBytes());
    // The reset drops the previous block's history, so the output does not depend on which blocks
    // this deflater had before. The dictionary must go in after it and before any input.
    if (!m_ready || deflateReset(&m_stream) != Z_OK ||
        (block.dictionary > 0 &&
         deflateSetDictionary(&m_stream, data, uInt(block.dictionary)) != Z_OK))
        return false;
    block.adler = adler32(adler32(0, nullptr, 0), data + block.dictionary, own);
    m_stream.next_in = data + block.dictionary;
    m_stream.avail_in = own;
    // A block but the last ends with an empty stored block, which brings its
    // stream to a byte boundary without ending it.
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    const qsizetype room = qsizetype(deflateBound(&m_stream, own)) + 16;
    block.output.clear();
    for (;;) {
        const qsizetype used = block.output.size();
        block.output.resize(used + room);
        m_stream.next_out = reinterpret_cast<Bytef*>(block.output.data() + used);
        m_stream.avail_out = uInt(room);
        const int result = deflate(&m_stream, flush);
        block.output.resize(used + room - qsizetype(m_stream.avail_out));
        if (result == Z_STREAM_END)
            return true;
        // Z_BUF_ERROR only means no progress was possible. If a flush exactly filled the room, the
        // next pass gets it with the new room untouched, and the test below ends the loop.
        if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
        // Room left over after a flush means the flush is complete.
        if (flush == Z_SYNC_FLUSH && m_stream.avail_out > 0)
            return true;
    }
}

int PipedBodyCompressor::defaultThreads() {
    // One processor gives 0 threads, three give 2, and eight give 4.
    return std::clamp(int(allowedProcessors()) - 1, 0, 4);
}

// The output starts with four bytes held for the body's size, which finish() fills in once it is
// known.
PipedBodyCompressor::PipedBodyCompressor(int threads)
    : m_out(4, '\0') {
    m_out.append(kZlibHeader, sizeof kZlibHeader);
    for (int i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            break;
        }
    }
    // Four threads allow 8 blocks at once: one in work and one ready for each.
    m_mostBlocks = std::max<size_t>(2, 2 * m_threads.size());
    if (m_threads.empty())
        m_ownDeflater = std::make_unique<BlockDeflater>();
}

PipedBodyCompressor::~PipedBodyCompressor() {
    stop();
}

void PipedBodyCompressor::add(const QByteArray& bytes) {
    if (m_finished)
        return;
    m_size += bytes.size();
    for (qsizetype at = 0; at < bytes.size();) {
        // A 300 KiB piece fills two blocks of 128 KiB and leaves 44 KiB for the next. The
        // dictionary at the front of the buffer does not count towards a block.
        const qsizetype take =
            std::min(bytes.size() - at, kBlockBytes - (m_filling.size() - m_fillingDictionary));
        m_filling.append(bytes.constData() + at, take);
        at += take;
        if (m_filling.size() - m_fillingDictionary == kBlockBytes)
            submit(false);
    }
}

void PipedBodyCompressor::submit(bool last) {
    auto block = std::make_unique<Block>();
    block->dictionary = m_fillingDictionary;
    block->last = last;
    // The next block looks back over this one's last bytes.
    QByteArray next;
    if (!m_spare.empty()) {
        next = std::move(m_spare.back());
        m_spare.pop_back();
    }
    // The tail must be copied before m_filling is moved into the block. A full later block holds
    // 160 KiB: 32 of dictionary and 128 of its own.
    const qsizetype keep = std::min(kDictionaryBytes, m_filling.size());
    next.resize(0);
    next.append(m_filling.constData() + m_filling.size() - keep, keep);
    block->input = std::exchange(m_filling, std::move(next));
    m_fillingDictionary = keep;

    if (m_threads.empty()) {
        block->failed = !m_ownDeflater->deflateBlock(*block);
        append(*block);
        m_spare.push_back(std::move(block->input));
        return;
    }
    std::unique_lock lock(m_mutex);
    joinDeflated();
    while (m_blocks.size() >= m_mostBlocks) {
        // Only the front block can make room, because output is joined in body order; a later one
        // finishing first does not help.
        m_deflated.wait(lock, [this] { return m_blocks.front()->deflated; });
        joinDeflated();
    }
    // The raw pointer is taken before the move empties `block`. It stays valid because a block
    // leaves m_blocks only once deflated.
    m_waiting.push_back(block.get());
    m_blocks.push_back(std::move(block));
    lock.unlock();
    m_work.notify_one();
}

void PipedBodyCompressor::joinDeflated() {
    while (!m_blocks.empty() && m_blocks.front()->deflated) {
        append(*m_blocks.front());
        m_spare.push_back(std::move(m_blocks.front()->input));
        m_blocks.pop_front();
    }
}

// One failure sticks: later blocks are dropped, as a stream with a gap is of no use. The checksums
// combine by the length of the block's own bytes, without the dictionary.
void PipedBodyCompressor::append(const Block& block) {
    m_failed = m_failed || block.failed;
    if (m_failed)
        return;
    m_out.append(block.output);
    m_adler = adler32_combine(m_adler, block.adler, z_off_t(block.ownBytes()));
}

void PipedBodyCompressor::run() {
    BlockDeflater deflater;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            return;
        Block* block = m_waiting.front();
        m_waiting.pop_front();
        // Deflating without the lock is what lets blocks run side by side; the block is this
        // thread's alone until it is marked deflated.
        lock.unlock();
        block->failed = !deflater.deflateBlock(*block);
        lock.lock();
        block->deflated = true;
        m_deflated.notify_one();
    }
}

void PipedBodyCompressor::stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

QByteArray PipedBodyCompressor::finish() {
    if (m_finished)
        return {};
    m_finished = true;
    // As qCompress: an empty body is its size alone.
    if (m_size == 0) {
        stop();
        return QByteArray(4, '\0');
    }
    // Submitted even with no new bytes: a body of exactly 256 KiB has already gone out as two
    // blocks, and an empty last one ends the stream.
    submit(true);
    if (!m_threads.empty()) {
        std::unique_lock lock(m_mutex);
        m_deflated.wait(lock, [this] {
            return std::all_of(m_blocks.begin(), m_blocks.end(),
                               [](const auto& block) { return block->deflated; });
        });
        joinDeflated();
    }
    stop();
    if (m_failed)
        return {};
    // Both numbers are written highest byte first: a size of 307200 is 00 04 B0 00. The size goes
    // into the front bytes, the Adler-32 after the stream.
    for (int i = 0; i < 4; ++i) {
        m_out[i] = char((m_size >> (24 - 8 * i)) & 0xff);
        m_out.append(char((m_adler >> (24 - 8 * i)) & 0xff));
    }
    return std::exchange(m_out, {});
}
