/*
 * Builds a complete WAV file in memory, a 44-byte header followed by the samples, and hands it to
 * an atomic file write.
 */
#include "sound/TSoundTrackWriterWav.h"

#include "io/AtomicFile.h"
#include "sound/TSoundTrack.h"

#include <QtEndian>

namespace {

// Writes the low byte first whatever the byte order of the machine, as WAV requires.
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

QByteArray wavBytes(const TSoundTrack& track) {
    const int bits = track.bitsPerSample();
    const int channels = track.channelCount();
    // Bytes per frame as stored in the file, not in memory: 24-bit stereo takes 6 here, although
    // the track keeps each value in 4 bytes.
    const quint32 blockAlign = quint32(bits / 8 * channels);
    const quint32 dataLength = quint32(track.sampleCount()) * blockAlign;
    const bool isFloat = bits == 32 && track.sampleType() != 1;

    QByteArray out;
    out.reserve(int(44 + dataLength));
    out.append("RIFF", 4);
    // Counts everything after this field. For 100 frames of 24-bit stereo, the data is 600 bytes,
    // this size 636 and the file 644.
    put32(out, 36 + dataLength);
    out.append("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, isFloat ? 3 : 1);
    put16(out, quint16(channels));
    put32(out, quint32(track.sampleRate()));
    put32(out, quint32(track.sampleRate()) * blockAlign);
    put16(out, quint16(blockAlign));
    put16(out, quint16(bits));
    out.append("data", 4);
    put32(out, dataLength);
    const char* samples = reinterpret_cast<const char*>(track.buffer());
    if (bits == 24) {
        const qint64 values = qint64(track.sampleCount()) * channels;
        // Leaves out the fourth byte of each word, the reverse of what the reader does.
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
