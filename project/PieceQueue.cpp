/*
 * Passes pieces in order from a filling thread to a taking one, with one mutex and one condition
 * for both directions. The filler calls waitForRoom() before add(), which checks no limit itself,
 * and end() after the last piece. Emptied buffers can come back through giveBack() to be used
 * again.
 */
#include "project/PieceQueue.h"

#include <utility>

PieceQueue::PieceQueue(size_t most, size_t resumeAt)
    : m_most(most)
    , m_resumeAt(resumeAt) {}

bool PieceQueue::waitForRoom() {
    std::unique_lock lock(m_mutex);
    // A filler stopped at the upper mark goes on only at the lower one: with marks 8 and 2 it
    // sleeps at 8 pieces and wakes at 2, not after each take.
    if (m_pieces.size() >= m_most && !m_closed && !m_ended) {
        m_fillerWaiting = true;
        m_changed.wait(lock, [this] { return m_closed || m_ended || m_pieces.size() <= m_resumeAt; });
        m_fillerWaiting = false;
    }
    return !m_closed && !m_ended;
}

void PieceQueue::add(Piece piece) {
    const std::lock_guard lock(m_mutex);
    m_pieces.push_back(std::move(piece));
    // Notifies only if the taker sleeps; the flag is guarded by the same mutex, so no wake-up is
    // lost.
    if (m_takerWaiting)
        m_changed.notify_all();
}

void PieceQueue::end() {
    const std::lock_guard lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

QByteArray PieceQueue::takeSpare() {
    const std::lock_guard lock(m_mutex);
    if (m_spare.empty())
        return {};
    QByteArray piece = std::move(m_spare.back());
    m_spare.pop_back();
    return piece;
}

bool PieceQueue::take(Piece& piece) {
    std::unique_lock lock(m_mutex);
    if (m_pieces.empty() && !m_ended) {
        m_takerWaiting = true;
        m_changed.wait(lock, [this] { return m_ended || !m_pieces.empty(); });
        m_takerWaiting = false;
    }
    // Pieces left at the end are still handed out; false means ended and empty.
    return popFront(piece);
}

bool PieceQueue::tryTake(Piece& piece) {
    const std::lock_guard lock(m_mutex);
    return popFront(piece);
}

// The caller must hold the mutex.
bool PieceQueue::popFront(Piece& piece) {
    if (m_pieces.empty())
        return false;
    piece = std::move(m_pieces.front());
    m_pieces.pop_front();
    if (m_fillerWaiting && m_pieces.size() <= m_resumeAt)
        m_changed.notify_all();
    return true;
}

void PieceQueue::giveBack(QByteArray piece) {
    const std::lock_guard lock(m_mutex);
    m_spare.push_back(std::move(piece));
}

void PieceQueue::close() {
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

bool PieceQueue::ended() const {
    const std::lock_guard lock(m_mutex);
    return m_ended;
}

bool PieceQueue::drained() const {
    const std::lock_guard lock(m_mutex);
    return m_ended && m_pieces.empty();
}
