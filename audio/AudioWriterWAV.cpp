/*
 * Turns pushed audio chunks into a WAV file while measuring their loudness. start opens the
 * target, writeData stores each chunk, adds to m_total and emits update, and stop puts the header
 * in place. m_total feeds both the running time and the header's data length, so setFormat, which
 * zeroes it, belongs before start.
 */
#include "audio/AudioWriterWAV.h"

#include "audio/TSoundTrackWriterWav.h"
#include "io/AtomicFile.h"

#include <QFile>
#include <QtEndian>

#include <cmath>

namespace {

int bitsOf(QAudioFormat::SampleFormat format) {
    switch (format) {
    case QAudioFormat::UInt8:
        return 8;
    case QAudioFormat::Int16:
        return 16;
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        return 32;
    default:
        return 0;
    }
}

// A trailing partial sample is not measured: 5 bytes of 16-bit audio are read at 0 and 2, then the
// loop ends. Converting to double before abs keeps the lowest integer from overflowing.
template <class T> double peakOf(const char* data, qint64 length) {
    double peak = 0.0;
    for (qint64 i = 0; i + qint64(sizeof(T)) <= length; i += qint64(sizeof(T)))
        peak = std::max(peak, std::abs(double(qFromLittleEndian<T>(data + i))));
    return peak;
}

} // namespace

AudioWriterWAV::AudioWriterWAV(const QAudioFormat& format, QObject* parent)
    : QIODevice(parent) {
    setFormat(format);
}

AudioWriterWAV::~AudioWriterWAV() = default;

void AudioWriterWAV::setFormat(const QAudioFormat& format) {
    m_format = format;
    // The lower bound of 1 avoids a division by zero for an unset format. For 16-bit mono at 44100
    // Hz a byte lasts 500 / 44100 ms, so 88200 bytes make 1000 ms.
    const double perSecond =
        double(std::max(format.channelCount(), 1)) * std::max(format.sampleRate(), 1);
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        m_msPerByte = 1000.0 / perSecond;
        m_fullScale = 127.0;
        break;
    case QAudioFormat::Int16:
        m_msPerByte = 500.0 / perSecond;
        m_fullScale = 32767.0;
        break;
    case QAudioFormat::Int32:
        m_msPerByte = 250.0 / perSecond;
        m_fullScale = 2147483647.0;
        break;
    case QAudioFormat::Float:
        m_msPerByte = 250.0 / perSecond;
        m_fullScale = 1.0;
        break;
    default:
        m_msPerByte = 500.0 / perSecond;
        m_fullScale = 1.0;
        break;
    }
    m_total = 0;
    m_peakLevel = 0.0;
    if (m_buffer)
        m_buffer->clear();
    if (isOpen())
        reset();
}

bool AudioWriterWAV::start(const QString& fileName, bool inMemory) {
    m_fileName = fileName;
    m_file.reset();
    m_buffer.reset();
    if (inMemory) {
        m_buffer = std::make_unique<QByteArray>();
    } else {
        m_file = std::make_unique<QFile>(fileName);
        // Room for the header, written once the take's length is known.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate) || !m_file->seek(44)) {
            m_file.reset();
            return false;
        }
    }
    // The device opens only once the file is ready, so isOpen means that a take is running.
    open(QIODevice::WriteOnly);
    m_total = 0;
    m_peakLevel = 0.0;
    return true;
}

bool AudioWriterWAV::stop() {
    if (!isOpen())
        return true;
    close();
    bool written = true;
    if (m_buffer) {
        written = writeFileAtomically(m_fileName, header() + *m_buffer);
        m_buffer.reset();
    } else if (m_file) {
        // The header has to fill the 44 bytes skipped by start exactly, and it is built from
        // m_total, which is therefore zeroed only afterwards.
        written = m_file->seek(0) && m_file->write(header()) == 44;
        m_file->close();
        m_file.reset();
    }
    m_total = 0;
    m_peakLevel = 0.0;
    return written;
}

QByteArray AudioWriterWAV::header() const {
    const bool isFloat = m_format.sampleFormat() == QAudioFormat::Float;
    // In WAV, format code 3 means floating-point samples and 1 means integer PCM.
    return wavHeader(m_format.channelCount(), m_format.sampleRate(),
                     bitsOf(m_format.sampleFormat()), isFloat ? 3 : 1, quint32(m_total));
}

qint64 AudioWriterWAV::writeData(const char* data, qint64 length) {
    double peak = 0.0;
    switch (m_format.sampleFormat()) {
    case QAudioFormat::UInt8:
        // Unsigned 8-bit silence is 128, so a byte of 64 has a peak of 64 and a level of 64 / 127,
        // about 0.5.
        for (qint64 i = 0; i < length; ++i)
            peak = std::max(peak, std::abs(double(quint8(data[i])) - 128.0));
        break;
    case QAudioFormat::Int16:
        peak = peakOf<qint16>(data, length);
        break;
    case QAudioFormat::Int32:
        peak = peakOf<qint32>(data, length);
        break;
    case QAudioFormat::Float:
        peak = peakOf<float>(data, length);
        break;
    default:
        break;
    }
    m_level = m_fullScale > 0.0 ? peak / m_fullScale : 0.0;
    m_peakLevel = std::max(m_peakLevel, m_level);
    if (m_buffer)
        m_buffer->append(data, qsizetype(length));
    else if (m_file && m_file->write(data, length) != length)
        return -1;
    // A failed file write returns before this, so its bytes are not counted in m_total.
    m_total += length;
    emit update(qlonglong(double(m_total) * m_msPerByte));
    return length;
}
