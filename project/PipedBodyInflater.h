#pragma once

#include "io/XmlReader.h"
#include "project/PieceQueue.h"

#include <QByteArray>
#include <QIODevice>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class SceneBodyDevice;

// A scene body inflated on a thread of its own: the pieces still to come
// are inflated while the reader parses the ones before, so that an open
// takes about as long as the longer of the two rather than both together.
// At most a few pieces wait at a time; the thread waits when they are full,
// so memory follows the pieces and never the body. A reader takes the
// pieces themselves (XmlPieceSource), with room before their bytes for what
// it keeps of the one before, so that the body is never copied whole.
class PipedBodyInflater : public QIODevice, public XmlPieceSource {
public:
    explicit PipedBodyInflater(std::unique_ptr<SceneBodyDevice> body);
    ~PipedBodyInflater() override;
    PipedBodyInflater(const PipedBodyInflater&) = delete;
    PipedBodyInflater& operator=(const PipedBodyInflater&) = delete;

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    // As SceneBodyDevice::failed(): whether the body is damaged or too large,
    // known once the inflating reaches it.
    bool failed() const;
    bool takePiece(QByteArray& piece, bool& plain) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void run();
    // Reads a piece from the body, through `scratch` when given (room for a
    // piece); false at its end.
    bool inflatePiece(PieceQueue::Piece& piece, char* scratch);
    // Inflates the next piece into the queue, or ends it (false). Called by
    // whoever holds m_bodyMutex.
    bool inflateNext(char* scratch);
    // Makes the next piece the one read; false when none is to be had
    // without waiting (`wait` false) or the body has ended.
    bool nextPiece(bool wait);
    void stop();

    std::unique_ptr<SceneBodyDevice> m_body;
    // Held while the body is inflated, by the thread or by a reader that
    // found nothing ready, so that the pieces keep their order.
    std::mutex m_bodyMutex;
    PieceQueue m_pieces;
    qsizetype m_nextPiece; // the size of the next piece, under m_bodyMutex
    PieceQueue::Piece m_front; // the piece being read: the reader's alone
    qsizetype m_frontRead = 0; // its bytes already handed on
    std::atomic<bool> m_failed = false;
    std::thread m_thread;
};
