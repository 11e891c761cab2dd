#include "project/PipedBodyCompressor.h"

#include <system_error>
#include <utility>

namespace {

// Pieces the writer may run ahead by (each some 64 KiB).
constexpr size_t kMaxWaiting = 8;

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
    m_changed.wait(lock, [this] { return m_pieces.size() < kMaxWaiting; });
    m_pieces.push_back(std::move(bytes));
    m_changed.notify_all();
}

void PipedBodyCompressor::run() {
    for (;;) {
        QByteArray piece;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_ended || !m_pieces.empty(); });
            if (m_pieces.empty())
                return;
            piece = std::move(m_pieces.front());
            m_pieces.pop_front();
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
