#pragma once

#include "project/PieceQueue.h"
#include "project/ProjectContainer.h"

#include <QByteArray>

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

    // Deflates a copy of the bytes, so the caller's buffer keeps its room.
    void add(const QByteArray& bytes);
    // The bytes SceneBodyCompressor gives for the pieces; empty when zlib failed.
    QByteArray finish();

private:
    void run();
    void stop();

    SceneBodyCompressor m_compressor;
    PieceQueue m_pieces;
    std::thread m_thread;
};
