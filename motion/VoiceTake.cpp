/*
 * Works out where a recorded voice lands on the timeline and rewrites its WAV bytes to match.
 * voiceTakePlacement splits an offset into a whole start frame and a remainder in seconds, which
 * trimAndPadWav turns into added silence or removed samples. No state is kept between calls. The
 * reading helpers check their bounds, while writeLe32 relies on its caller having checked the
 * length.
 */
#include "motion/VoiceTake.h"

#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

int readLe16(const QByteArray& bytes, int offset) {
    if (offset < 0 || offset + 2 > bytes.size())
        return 0;
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

void writeLe32(QByteArray& bytes, int offset, quint32 value) {
    qToLittleEndian<quint32>(value, bytes.data() + offset);
}

} // namespace

int readLe32(const QByteArray& bytes, int offset) {
    if (offset < 0 || offset + 4 > bytes.size())
        return 0;
    return int(qFromLittleEndian<quint32>(bytes.constData() + offset));
}

VoicePlacement voiceTakePlacement(double offsetSeconds, int fps, int recordStartFrame) {
    VoicePlacement placement;
    const int start = std::max(0, recordStartFrame);
    placement.startFrame = start;
    if (fps < 1 || std::abs(offsetSeconds) < 0.005)
        return placement;
    // At 24 fps an offset of 0.1 s is 2.4 frames: start 2 and pad 0.4 / 24 s. The tiny addition
    // keeps a product just under a whole number from dropping a frame.
    double whole = std::floor(fps * offsetSeconds + 1e-9);
    double fraction = fps * offsetSeconds - whole;
    if (fraction < 1e-6) {
        fraction = 0.0;
    } else if (fraction > 0.999999) {
        whole += 1.0;
        fraction = 0.0;
    }
    placement.startFrame = int(whole) + start;
    placement.padSeconds = fraction / fps;
    if (placement.startFrame < 0) {
        // With -0.1 s from frame 0, floor gives frame -3 and a pad of 0.025 s; the trim is 3 / 24
        // - 0.025 = 0.1 s, and the pad is used up.
        placement.trimSeconds =
            std::max(0.0, -placement.startFrame / double(fps) - placement.padSeconds);
        placement.startFrame = 0;
        placement.padSeconds = 0.0;
    }
    return placement;
}

WavEdit trimAndPadWav(QByteArray& wav, double trimSeconds, double padSeconds) {
    if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE" ||
        wav.mid(36, 4) != "data")
        return WavEdit::Refused;
    const int format = readLe16(wav, 20);
    const int channels = readLe16(wav, 22);
    const int rate = readLe32(wav, 24);
    const int bits = readLe16(wav, 34);
    if ((format != 1 && format != 3) || channels < 1 || channels > 8 || rate < 1 || rate > 384000 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return WavEdit::Refused;
    const qint64 frameBytes = qint64(channels) * bits / 8;
    // A data size larger than the file reads what the file holds, in whole frames.
    qint64 dataBytes = std::min<qint64>(wav.size() - 44, quint32(readLe32(wav, 40)));
    dataBytes -= dataBytes % frameBytes;
    const double cut = std::round(std::max(0.0, trimSeconds) * rate);
    const double silence = std::round(std::max(0.0, padSeconds) * rate);
    if (cut == 0.0 && silence == 0.0)
        return WavEdit::Unchanged;
    if (silence > 3.0 * rate || cut * frameBytes >= double(std::numeric_limits<qint64>::max()))
        return WavEdit::Refused;
    const qint64 cutBytes = qint64(cut) * frameBytes;
    if (cutBytes >= dataBytes) {
        wav.clear();
        return WavEdit::NothingLeft;
    }
    const qint64 padBytes = qint64(silence) * frameBytes;
    QByteArray edited = wav.left(44);
    // Eight-bit WAV samples are unsigned, so their silence is 128; the other formats use zero.
    edited.append(QByteArray(padBytes, bits == 8 ? char(128) : char(0)));
    edited.append(wav.constData() + 44 + cutBytes, dataBytes - cutBytes);
    const quint32 newData = quint32(padBytes + dataBytes - cutBytes);
    writeLe32(edited, 40, newData);
    // The RIFF size counts all after its own first 8 bytes: 36 bytes of header plus the data.
    // Chunks behind the data are not copied.
    writeLe32(edited, 4, newData + 36);
    wav = edited;
    return WavEdit::Changed;
}
