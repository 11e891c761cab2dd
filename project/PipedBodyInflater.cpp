#include "project/PipedBodyInflater.h"

#include "project/SceneBodyDevice.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace {

// What the thread inflates at a time, and how many pieces it may run ahead
// by. zlib inflates fastest in long runs of output: each call copies its
// last 32 KiB into the window, and matches reaching back before the call's
// output take a slower way. Fewer pieces are fewer hand-offs and wakes too.
constexpr qsizetype kPiece = 512 * 1024;
// The first pieces are smaller, doubling up to kPiece: the reader waits for
// the first one whole before it parses anything.
constexpr qsizetype kFirstPiece = 64 * 1024;
// Room before a new piece's bytes: a reader taking it puts what it keeps of
// the piece before there (a frame begun, most often) without a copy of the
// piece.
constexpr qsizetype kRoomBefore = 32 * 1024;
constexpr size_t kMaxWaiting = 4;
// The reader wakes a thread waiting for room once this few are left, so that
// a wake is had once per several pieces, never at each.
constexpr size_t kWakeAt = kMaxWaiting / 2;

} // namespace

PipedBodyInflater::PipedBodyInflater(std::unique_ptr<SceneBodyDevice> body)
    : m_body(std::move(body))
    , m_pieces(kMaxWaiting, kWakeAt)
    , m_nextPiece(kFirstPiece) {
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
    m_pieces.close();
    m_thread.join();
}

bool PipedBodyInflater::inflatePiece(PieceQueue::Piece& piece, char* scratch) {
    const qsizetype size = std::min(kPiece, m_nextPiece);
    m_nextPiece = size * 2;
    QByteArray& bytes = piece.bytes;
    if (bytes.capacity() < kRoomBefore + size) {
        bytes = QByteArray(kRoomBefore + size, Qt::Uninitialized);
        // Taken off the front, the bytes stay as room there.
        bytes.remove(0, kRoomBefore);
    }
    bytes.resize(size);
    const qint64 read = m_body->readPiece(bytes.data(), size, scratch, piece.plain);
    if (read <= 0)
        return false;
    bytes.resize(read);
    return true;
}

bool PipedBodyInflater::inflateNext(char* scratch) {
    if (m_pieces.ended())
        return false;
    PieceQueue::Piece piece{m_pieces.takeSpare()};
    // Room refused ends the body as a failure, never the program.
    bool more = false;
    bool outOfRoom = false;
    try {
        more = inflatePiece(piece, scratch);
    } catch (const std::bad_alloc&) {
        outOfRoom = true;
    }
    if (more) {
        m_pieces.add(std::move(piece));
        return true;
    }
    m_failed = outOfRoom || m_body->failed();
    m_pieces.end();
    return false;
}

void PipedBodyInflater::run() {
    // Inflated here, where the bytes stay in this thread's cache, and
    // streamed on into the pieces; without the room, straight into them.
    const std::unique_ptr<char[]> scratch(new (std::nothrow) char[size_t(kPiece)]);
    while (m_pieces.waitForRoom()) {
        const std::lock_guard body(m_bodyMutex);
        if (!inflateNext(scratch.get()))
            return;
    }
}

bool PipedBodyInflater::atEnd() const {
    return m_frontRead == m_front.bytes.size() && m_pieces.drained();
}

bool PipedBodyInflater::failed() const {
    return m_failed;
}

bool PipedBodyInflater::nextPiece(bool wait) {
    for (;;) {
        if (m_pieces.tryTake(m_front))
            return true;
        if (m_pieces.ended())
            return m_pieces.tryTake(m_front);
        if (!wait)
            return false;
        // Nothing inflated yet: the reader inflates the next piece itself
        // rather than wait for a thread still to be scheduled, unless that
        // thread is inflating it now.
        std::unique_lock body(m_bodyMutex, std::defer_lock);
        if (!m_thread.joinable())
            body.lock();
        if (body.owns_lock() || body.try_lock()) {
            // Read next here: inflated straight into the piece.
            inflateNext(nullptr);
            continue;
        }
        return m_pieces.take(m_front);
    }
}

bool PipedBodyInflater::takePiece(QByteArray& piece, bool& plain) {
    plain = m_front.plain;
    // The rest of a piece read() began on goes first.
    if (m_frontRead < m_front.bytes.size()) {
        piece = m_front.bytes.sliced(m_frontRead);
        m_front.bytes.clear();
        m_frontRead = 0;
        return true;
    }
    if (!m_front.bytes.isEmpty())
        m_pieces.giveBack(std::exchange(m_front.bytes, QByteArray()));
    m_frontRead = 0;
    if (!nextPiece(true))
        return false;
    plain = m_front.plain;
    piece = std::exchange(m_front.bytes, QByteArray());
    return true;
}

qint64 PipedBodyInflater::readData(char* data, qint64 maxSize) {
    qint64 copied = 0;
    while (copied < maxSize) {
        if (m_frontRead == m_front.bytes.size()) {
            if (!m_front.bytes.isEmpty())
                m_pieces.giveBack(std::exchange(m_front.bytes, QByteArray()));
            m_frontRead = 0;
            // Once some bytes are had, the reader goes on with them.
            if (!nextPiece(copied == 0))
                break;
        }
        const qint64 count =
            std::min<qint64>(maxSize - copied, m_front.bytes.size() - m_frontRead);
        std::copy_n(m_front.bytes.constData() + m_frontRead, count, data + copied);
        copied += count;
        m_frontRead += count;
    }
    return copied;
}
