#include "project/PipedBodyInflater.h"

#include "project/SceneBodyDevice.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace {

// What the thread inflates at a time, and how many pieces it may run ahead by.
constexpr qsizetype kPiece = 128 * 1024;
constexpr size_t kMaxWaiting = 8;
// The reader wakes a thread waiting for room once this few are left: a wake
// costs about as much as inflating a piece, so it is had once per several.
constexpr size_t kWakeAt = kMaxWaiting / 2;

} // namespace

PipedBodyInflater::PipedBodyInflater(std::unique_ptr<SceneBodyDevice> body)
    : m_body(std::move(body)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_failed = m_body->failed();
    // Without a thread to be had, the reader inflates every piece itself.
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
}

PipedBodyInflater::~PipedBodyInflater() {
    stop();
}

void PipedBodyInflater::stop() {
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool PipedBodyInflater::inflatePiece(QByteArray& piece) {
    piece.resize(kPiece);
    const qint64 read = m_body->read(piece.data(), kPiece);
    if (read <= 0)
        return false;
    piece.resize(read);
    return true;
}

bool PipedBodyInflater::inflateNext() {
    QByteArray piece;
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended)
            return false;
        if (!m_spare.empty()) {
            piece = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    // Room refused ends the body as a failure, never the program.
    bool more = false;
    bool outOfRoom = false;
    try {
        more = inflatePiece(piece);
    } catch (const std::bad_alloc&) {
        outOfRoom = true;
    }
    const std::lock_guard lock(m_mutex);
    if (more) {
        m_pieces.push_back(std::move(piece));
    } else {
        m_ended = true;
        m_failed = outOfRoom || m_body->failed();
    }
    m_changed.notify_all();
    return more;
}

void PipedBodyInflater::run() {
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] {
                return m_stopping || m_ended || m_pieces.size() < kMaxWaiting;
            });
            if (m_stopping || m_ended)
                return;
        }
        const std::lock_guard body(m_bodyMutex);
        if (!inflateNext())
            return;
    }
}

bool PipedBodyInflater::atEnd() const {
    const std::lock_guard lock(m_mutex);
    return m_ended && m_pieces.empty();
}

bool PipedBodyInflater::failed() const {
    const std::lock_guard lock(m_mutex);
    return m_failed;
}

qint64 PipedBodyInflater::readData(char* data, qint64 maxSize) {
    if (maxSize <= 0)
        return 0;
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_ended || !m_pieces.empty())
                break;
        }
        // Nothing inflated yet: the reader inflates the next piece itself
        // rather than wait for a thread still to be scheduled, unless that
        // thread is inflating it now.
        std::unique_lock body(m_bodyMutex, std::defer_lock);
        if (!m_thread.joinable())
            body.lock();
        if (body.owns_lock() || body.try_lock()) {
            inflateNext();
            continue;
        }
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ended || !m_pieces.empty(); });
        break;
    }
    std::unique_lock lock(m_mutex);
    qint64 copied = 0;
    bool taken = false;
    while (copied < maxSize && !m_pieces.empty()) {
        const QByteArray& front = m_pieces.front();
        const qint64 count = std::min<qint64>(maxSize - copied, front.size() - m_frontRead);
        std::copy_n(front.constData() + m_frontRead, count, data + copied);
        copied += count;
        m_frontRead += count;
        if (m_frontRead == front.size()) {
            m_spare.push_back(std::move(m_pieces.front()));
            m_pieces.pop_front();
            m_frontRead = 0;
            taken = true;
        }
    }
    // The thread waits only for room.
    if (taken && m_pieces.size() <= kWakeAt)
        m_changed.notify_all();
    return copied;
}
