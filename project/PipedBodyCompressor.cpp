#include "project/PipedBodyCompressor.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

// Pieces the writer may run ahead by (each some 64 KiB), and how few are
// left when a writer that found them full goes on.
constexpr size_t kMaxWaiting = 8;
constexpr size_t kResumeAt = kMaxWaiting / 2;

} // namespace

PipedBodyCompressor::PipedBodyCompressor()
    : m_pieces(kMaxWaiting, kResumeAt) {
    // Without a thread to be had, the pieces are deflated as they come.
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
}

PipedBodyCompressor::~PipedBodyCompressor() {
    stop();
}

void PipedBodyCompressor::add(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    if (!m_thread.joinable())
        return m_compressor.add(bytes);
    // Into the room of a piece deflated before, when there is one.
    QByteArray piece = m_pieces.takeSpare();
    piece.resize(bytes.size());
    std::copy_n(bytes.constData(), bytes.size(), piece.data());
    m_pieces.waitForRoom();
    m_pieces.add(std::move(piece));
}

void PipedBodyCompressor::run() {
    QByteArray piece;
    while (m_pieces.take(piece)) {
        m_compressor.add(piece);
        m_pieces.giveBack(std::move(piece));
    }
}

void PipedBodyCompressor::stop() {
    if (!m_thread.joinable())
        return;
    m_pieces.end();
    m_thread.join();
}

QByteArray PipedBodyCompressor::finish() {
    stop();
    return m_compressor.finish();
}
