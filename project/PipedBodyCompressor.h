#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BlockDeflater;

// Compresses a scene body handed over piece by piece, as a save writes it,
// into the form the container stores: a 4-byte big-endian size, then one
// zlib stream. The body is cut into blocks of a fixed size, each deflated
// with the 32 KiB before it as its dictionary, on threads of their own while
// the writer goes on, so a save takes about as long as writing the body
// rather than as long as zlib takes for it. Each block but the last ends on
// a byte boundary, so their streams join into one. The bytes depend on the
// body alone, never on how it was handed over or on how many threads ran.
// At most a few blocks wait at a time; the writer waits when they are full,
// so memory follows the blocks and never the body.
class PipedBodyCompressor {
public:
    static constexpr qsizetype kBlockBytes = 128 * 1024;

    // With no thread (or none to be had) the writer deflates each block itself.
    explicit PipedBodyCompressor(int threads = defaultThreads());
    ~PipedBodyCompressor();
    PipedBodyCompressor(const PipedBodyCompressor&) = delete;
    PipedBodyCompressor& operator=(const PipedBodyCompressor&) = delete;

    void add(const QByteArray& bytes);
    // The compressed body; empty when zlib failed.
    QByteArray finish();

    // One thread fewer than the machine has, and no more than stay busy
    // beside one writer.
    static int defaultThreads();

private:
    friend class BlockDeflater;
    struct Block;

    void submit(bool last);
    // Under the lock: the deflated blocks at the front joined onto the output.
    void joinDeflated();
    void append(const Block& block);
    void run();
    void stop();

    QByteArray m_filling; // the next block's dictionary, then its bytes
    qsizetype m_fillingDictionary = 0;
    qint64 m_size = 0;
    QByteArray m_out;
    unsigned long m_adler = 1; // zlib's Adler-32 of nothing
    bool m_failed = false;
    bool m_finished = false;
    std::unique_ptr<BlockDeflater> m_ownDeflater; // when no thread runs

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_deflated;
    std::deque<std::unique_ptr<Block>> m_blocks; // in body order
    std::deque<Block*> m_waiting;                // not yet taken by a thread
    std::vector<QByteArray> m_spare;
    size_t m_mostBlocks = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
