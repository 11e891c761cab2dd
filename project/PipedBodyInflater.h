#pragma once

#include <QByteArray>
#include <QIODevice>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SceneBodyDevice;

// A scene body inflated on a thread of its own: the pieces still to come
// are inflated while the reader parses the ones before, so that an open
// takes about as long as the longer of the two rather than both together.
// At most a few pieces wait at a time; the thread waits when they are full,
// so memory follows the pieces and never the body.
class PipedBodyInflater : public QIODevice {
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

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void run();
    // Reads a piece from the body; false at its end.
    bool inflatePiece(QByteArray& piece);
    // Inflates the next piece into the queue, or notes the body's end
    // (false). Called by whoever holds m_bodyMutex.
    bool inflateNext();
    void stop();

    std::unique_ptr<SceneBodyDevice> m_body;
    // Held while the body is inflated, by the thread or by a reader that
    // found nothing ready, so that the pieces keep their order.
    std::mutex m_bodyMutex;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_pieces;
    // Pieces read through, whose room the thread fills again.
    std::vector<QByteArray> m_spare;
    qsizetype m_frontRead = 0; // bytes of the front piece already handed on
    bool m_ended = false;      // the body gives no more
    bool m_stopping = false;   // the reader is gone
    bool m_failed = false;
    std::thread m_thread;
};
