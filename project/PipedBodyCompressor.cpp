#include "project/PipedBodyCompressor.h"

#include <system_error>
#include <utility>

namespace {

// Pieces the writer may run ahead by (each some 64 KiB). A writer that
// found them full goes on once half are taken: on a loaded machine every
// wake-up may wait for a turn, so the threads wake seldom rather than at
// every piece.
constexpr size_t kMaxWaiting = 8;
constexpr size_t kResumeAt = kMaxWaiting / 2;

} // namespace

PipedBodyCompressor::PipedBodyCompressor() {
    // Without a thread to be had, the pieces are deflated as they come.
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
}

PipedBodyCompressor::~PipedBodyCompressor() {
    stop();
}

void PipedBodyCompressor::add(QByteArray bytes) {
    if (bytes.isEmpty())
        return;
    if (!m_thread.joinable())
        return m_compressor.add(bytes);
    std::unique_lock lock(m_mutex);
    if (m_pieces.size() >= kMaxWaiting) {
        m_writerWaiting = true;
        m_changed.wait(lock, [this] { return m_pieces.size() <= kResumeAt; });
        m_writerWaiting = false;
    }
    m_pieces.push_back(std::move(bytes));
    if (m_compressorWaiting)
        m_changed.notify_all();
}

void PipedBodyCompressor::run() {
    for (;;) {
        QByteArray piece;
        {
            std::unique_lock lock(m_mutex);
            m_compressorWaiting = true;
            m_changed.wait(lock, [this] { return m_ended || !m_pieces.empty(); });
            m_compressorWaiting = false;
            if (m_pieces.empty())
                return;
            piece = std::move(m_pieces.front());
            m_pieces.pop_front();
            if (m_writerWaiting && m_pieces.size() <= kResumeAt)
                m_changed.notify_all();
        }
        m_compressor.add(piece);
    }
}

void PipedBodyCompressor::stop() {
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

QByteArray PipedBodyCompressor::finish() {
    stop();
    return m_compressor.finish();
}
