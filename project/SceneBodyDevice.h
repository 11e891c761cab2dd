#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>

struct z_stream_s;

// The scene body as a reader takes it in: plain bytes as they are, or the
// compressed form inflated piece by piece as it is read, so that memory
// follows what the reader keeps and never what a file states (the open's
// pieces excepted: see readPiece). A compressed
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
    // Once part of a large body is read this way, a piece may end early
    // where the stream can be taken up afresh: then restInflatesWhole() and
    // the rest comes by inflateRest().
    qint64 readPiece(char* to, qint64 maxSize, char* scratch, bool& plain);
    bool restInflatesWhole() const { return m_restWhole; }
    // The rest of the body inflated in one call, about twice zlib's pace,
    // into `piece` with `roomBefore` bytes free before its bytes (as
    // PipedBodyInflater leaves them). False when the body fails there.
    bool inflateRest(QByteArray& piece, qsizetype roomBefore, bool& plain);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Inflates into `data`; the bytes then go on to `streamTo` when given,
    // and `plain` says whether they are all plain text.
    // With `mayStop`, it stops at the first place the rest may go whole.
    qint64 inflateInto(char* data, qint64 maxSize, char* streamTo, bool& plain, bool mayStop);
    // Whether zlib stopped at a block's start on a byte boundary, with every
    // bit before it taken.
    bool atWholeBlockStart() const;
    qint64 fail();
    // The zlib header, checked as zlib checks it; false when it is refused.
    bool readHeader();

    QByteArray m_source;
    qint64 m_position = 0; // in the plain body
    std::unique_ptr<z_stream_s> m_stream;
    qint64 m_stated = 0;
    // The bytes out after which a piece may stop for the rest to go whole.
    qint64 m_wholeFrom = 0;
    bool m_restWhole = false;
    quint32 m_adler = 1; // of the bytes inflated so far
    bool m_headerRead = false;
    bool m_done = false;
    bool m_failed = false;
};
