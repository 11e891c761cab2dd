#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// Pieces of bytes handed from one thread to another in order, each with
// whether its filler found it all plain text (XmlPieceSource). At most
// `most` wait: a filler that found them full goes on once `resumeAt` are
// left, so that on a loaded machine the threads wake seldom rather than at
// every piece. Pieces read through come back as spare room to fill again.
class PieceQueue {
public:
    struct Piece {
        QByteArray bytes;
        bool plain = false;
    };

    PieceQueue(size_t most, size_t resumeAt);

    // The filler's side. Waits until there is room; false once the queue is
    // ended or closed.
    bool waitForRoom();
    // Adds a piece without waiting for room.
    void add(Piece piece);
    // No more pieces come.
    void end();
    // Room to fill: a spare piece, or an empty one.
    QByteArray takeSpare();

    // The taker's side. The next piece, waiting for one; false once the
    // queue is ended and empty.
    bool take(Piece& piece);
    // The next piece if one waits; false, at once, when none does.
    bool tryTake(Piece& piece);
    // A piece read through, kept as spare room.
    void giveBack(QByteArray piece);
    // The taker is gone: a filler waiting for room goes on and stops.
    void close();

    bool ended() const;
    // Ended with no piece left.
    bool drained() const;

private:
    // Under the lock: the front piece out, the filler woken once there is room.
    bool popFront(Piece& piece);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_pieces;
    std::vector<QByteArray> m_spare;
    const size_t m_most;
    const size_t m_resumeAt;
    bool m_ended = false;
    bool m_closed = false;
    // Who sleeps on m_changed: the other side wakes it only then.
    bool m_fillerWaiting = false;
    bool m_takerWaiting = false;
};
