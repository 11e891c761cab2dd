#pragma once

#include "project/ProjectContainer.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// A SceneBodyCompressor on a thread of its own: the writer hands pieces over
// and goes on writing while the earlier ones are deflated, so that a save
// takes about as long as the longer of the two rather than both together.
// At most a few pieces wait at a time; the writer waits when they are full,
// so memory follows the pieces and never the body.
class PipedBodyCompressor {
public:
    PipedBodyCompressor();
    ~PipedBodyCompressor();
    PipedBodyCompressor(const PipedBodyCompressor&) = delete;
    PipedBodyCompressor& operator=(const PipedBodyCompressor&) = delete;

    void add(QByteArray bytes);
    // The bytes SceneBodyCompressor gives for the pieces; empty when zlib failed.
    QByteArray finish();

private:
    void run();
    void stop();

    SceneBodyCompressor m_compressor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_pieces;
    bool m_ended = false;
    // Who sleeps on m_changed: the other side wakes it only then.
    bool m_writerWaiting = false;
    bool m_compressorWaiting = false;
    std::thread m_thread;
};
