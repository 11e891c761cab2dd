#pragma once

#include <QByteArray>
#include <QIODevice>

#include <limits>
#include <memory>

struct libdeflate_decompressor;
struct z_stream_s;

// The scene body as a reader takes it in: plain bytes as they are, or the
// compressed form inflated piece by piece as it is read, so that memory
// follows what the reader keeps and never what a file states. A compressed
// body that states more than its bytes can give, more than the limit, or
// that ends before or runs past its stated size fails; the reader then sees
// the data end, and `failed()` says so.
class SceneBodyDevice : public QIODevice {
public:
    // The plain body.
    explicit SceneBodyDevice(QByteArray plain);
    // The compressed body: a 4-byte big-endian size, then a zlib stream.
    SceneBodyDevice(QByteArray compressed, qint64 limit);
    ~SceneBodyDevice() override;

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    // Whether the body is damaged or too large; set once the reader reaches it.
    bool failed() const { return m_failed; }
    // read() for bytes another thread reads next. With `scratch` (room for
    // maxSize bytes) they are inflated there, where they stay in this
    // thread's cache, and streamed on into `to` in the pass that takes their
    // checksum: the bytes at `to` were last read on that other thread (the
    // heap hands out what it freed), and plain stores would first fetch each
    // line back from its cache. `plain` tells whether the bytes are all from
    // 0x20 to 0x7F (XmlPieceSource). Never mixed with read().
    //
    // Past the first piece of a large body, a piece may come from libdeflate
    // instead, at about half zlib's CPU (inflateSegment).
    qint64 readPiece(char* to, qint64 maxSize, char* scratch, bool& plain);
    // Whether the body went on in libdeflate's pieces, even where zlib took
    // over again. They begin where the writer's seem to end; one that only
    // seemed to would fail the checksum of a body that zlib alone reads whole.
    bool tookLibdeflate() const { return m_decompressor != nullptr; }
    // Every piece by zlib, for a body that failed after libdeflate's.
    void inflateByZlibAlone() { m_segmentsFrom = std::numeric_limits<qint64>::max(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Inflates into `data`; the bytes then go on to `streamTo` when given,
    // and `plain` says whether they are all plain text.
    // With `mayStop`, it stops where libdeflate's pieces may begin.
    qint64 inflateInto(char* data, qint64 maxSize, char* streamTo, bool& plain, bool mayStop);
    // Whether zlib stopped at a block's start on a byte boundary, with every
    // bit before it taken.
    bool atWholeBlockStart() const;
    // From there on in libdeflate's pieces, with zlib's window.
    void beginSegments();
    // Back to zlib from where the pieces stopped, with their window.
    void backToPieces();
    // readPiece() by libdeflate, up to the end of one of the writer's pieces:
    // the bytes given, which may be none, or -1 when zlib must go on instead.
    qint64 inflateSegment(char* to, qint64 maxSize, bool& plain);
    qint64 fail();
    // The zlib header, checked as zlib checks it; false when it is refused.
    bool readHeader();

    QByteArray m_source;
    qint64 m_position = 0; // in the plain body
    std::unique_ptr<z_stream_s> m_stream;
    qint64 m_stated = 0;
    // The bytes out after which a piece may stop for libdeflate's pieces.
    qint64 m_segmentsFrom = std::numeric_limits<qint64>::max();
    bool m_inSegments = false;
    struct FreeDecompressor {
        void operator()(libdeflate_decompressor* decompressor) const;
    };
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> m_decompressor;
    // The window's stored block (the last bytes out, up to deflate's
    // look-back, after its header), a piece's bytes, its end.
    QByteArray m_segmentInput;
    qsizetype m_windowSize = 0;
    QByteArray m_segmentOutput; // the window, then the piece inflated
    qsizetype m_segmentAt = 0;  // where the next piece's bytes begin
    qint64 m_out = 0;           // bytes out, once in libdeflate's pieces
    quint32 m_adler = 1;        // of the bytes inflated so far
    bool m_headerRead = false;
    bool m_done = false;
    bool m_failed = false;
};
