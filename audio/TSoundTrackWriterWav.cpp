/*
 * Builds a complete WAV image in memory and hands it to writeFileAtomically. save calls wavBytes,
 * which puts wavHeader's result in front of the samples. The header fields go through put16 and
 * put32, so they are little-endian on any host.
 */
#include "audio/TSoundTrackWriterWav.h"

#include "audio/TSoundTrack.h"
#include "io/AtomicFile.h"

#include <QtEndian>

namespace {

void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

QByteArray wavHeader(int channels, int sampleRate, int bitsPerSample, int formatTag,
                     quint32 dataLength) {
    const quint32 blockAlign = quint32(bitsPerSample / 8 * channels);
    QByteArray out;
    out.append("RIFF", 4);
    // This size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the format chunk and
    // 8 for the data chunk's header make 36. With 2000 data bytes it is 2036.
    put32(out, 36 + dataLength);
    out.append("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, quint16(formatTag));
    put16(out, quint16(channels));
    put32(out, quint32(sampleRate));
    put32(out, quint32(sampleRate) * blockAlign);
    put16(out, quint16(blockAlign));
    put16(out, quint16(bitsPerSample));
    out.append("data", 4);
    put32(out, dataLength);
    return out;
}

QByteArray wavBytes(const TSoundTrack& track) {
    const int bits = track.bitsPerSample();
    const int channels = track.channelCount();
    const quint32 dataLength = quint32(track.sampleCount()) * quint32(bits / 8 * channels);
    const bool isFloat = bits == 32 && track.sampleType() != 1;

    QByteArray out = wavHeader(channels, track.sampleRate(), bits, isFloat ? 3 : 1, dataLength);
    out.reserve(qsizetype(44 + dataLength));
    const char* samples = reinterpret_cast<const char*>(track.buffer());
    // In memory each 24-bit value fills a four-byte word, so the step is 4 while only the first 3
    // bytes are written.
    if (bits == 24) {
        const qint64 values = qint64(track.sampleCount()) * channels;
        for (qint64 i = 0; i < values; ++i)
            out.append(samples + i * 4, 3);
    } else if (dataLength > 0) {
        out.append(samples, qsizetype(dataLength));
    }
    return out;
}

bool TSoundTrackWriterWav::save(const TSoundTrack& track, QString* problem) const {
    return writeFileAtomically(m_path, wavBytes(track), problem);
}
