/*
 * Plays part of a sound track by letting a QAudioSink pull bytes from a small QIODevice over the
 * track's buffer. A time range is turned into samples, clamped and checked against the default
 * output, and only then are a sink and its source created. Each start builds a new pair after
 * stopping the old one, and the sink owns the source, so both go together. The volume is kept
 * outside the sink and outlives it.
 */
#include "sound/TSoundOutputDevice.h"

#include "sound/TSoundTrack.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDebug>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>

// Serves the bytes of a sample range, wrapping around when looping.
class SampleRangeSource : public QIODevice {
public:
    // Turns the sample range into byte offsets, with last exclusive. The shared pointer keeps the
    // buffer alive for as long as the sink reads from it. A looping range must not be empty, or
    // readData would never advance; playSamples refuses such ranges.
    SampleRangeSource(std::shared_ptr<const TSoundTrack> track, qint64 first, qint64 last,
                      bool loop, QObject* parent)
        : QIODevice(parent)
        , m_track(std::move(track))
        , m_loop(loop) {
        const qint64 frameBytes = m_track->sampleSize();
        m_begin = first * frameBytes;
        m_end = last * frameBytes;
        m_position = m_begin;
    }

    bool isSequential() const override { return true; }

    // While looping, the full range is reported wherever the position is, so the source never
    // looks exhausted.
    qint64 bytesAvailable() const override {
        return (m_loop ? m_end - m_begin : m_end - m_position) + QIODevice::bytesAvailable();
    }

protected:
    // Fills the whole request when looping, wrapping as often as needed. With a range of 100
    // bytes, position 80 and a request for 50, it copies 20, returns to the start and copies 30.
    // Without looping it returns what is left, and 0 at the end.
    qint64 readData(char* data, qint64 maxSize) override {
        const char* bytes = reinterpret_cast<const char*>(m_track->buffer());
        qint64 written = 0;
        while (written < maxSize) {
            if (m_position >= m_end) {
                if (!m_loop)
                    break;
                m_position = m_begin;
            }
            const qint64 chunk = std::min(maxSize - written, m_end - m_position);
            std::memcpy(data + written, bytes + m_position, std::size_t(chunk));
            written += chunk;
            m_position += chunk;
        }
        return written;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

public:
    // What is left plays no more; the output drains what it already holds.
    void discardRemaining() {
        // The loop flag has to go as well, or the next read would wrap back to the start.
        m_loop = false;
        m_position = m_end;
    }

private:
    std::shared_ptr<const TSoundTrack> m_track;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    qint64 m_position = 0;
    bool m_loop = false;
};

namespace {

// The sink's sample format for a track's samples; unset for a layout no
// sink plays (24-bit words).
QAudioFormat::SampleFormat sinkSampleFormat(const TSoundTrack& track) {
    switch (track.bitsPerSample()) {
    case 8:
        return track.isSampleSigned() ? QAudioFormat::Unknown : QAudioFormat::UInt8;
    case 16:
        return QAudioFormat::Int16;
    case 32:
        // At 32 bits the width does not settle the format: sample type 1 is integer, other types
        // are taken as float.
        return track.sampleType() == 1 ? QAudioFormat::Int32 : QAudioFormat::Float;
    default:
        return QAudioFormat::Unknown;
    }
}

} // namespace

TSoundOutputDevice::TSoundOutputDevice(QObject* parent)
    : QObject(parent) {}

TSoundOutputDevice::~TSoundOutputDevice() {
    stop();
}

// Destroying the sink also deletes the source, its child, so the plain pointer is cleared to keep
// discardQueue from using it.
void TSoundOutputDevice::stop() {
    if (!m_sink)
        return;
    m_sink->stop();
    m_sink.reset();
    m_source = nullptr;
}

void TSoundOutputDevice::setVolume(double volume) {
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_sink)
        m_sink->setVolume(m_volume);
}

void TSoundOutputDevice::discardQueue() {
    if (m_source)
        m_source->discardRemaining();
}

// Counts for the current sink only, so it is 0 after stop() and begins again with each playback.
qint64 TSoundOutputDevice::processedUSecs() const {
    return m_sink ? m_sink->processedUSecs() : 0;
}

bool TSoundOutputDevice::isPlaying() const {
    return m_sink && m_sink->state() == QAudio::ActiveState;
}

bool TSoundOutputDevice::playSamples(std::shared_ptr<const TSoundTrack> track, qint64 first,
                                     qint64 last, bool loop) {
    // Runs before any check, so a request that fails still ends the previous sound.
    stop();
    if (!track)
        return false;
    first = std::clamp<qint64>(first, 0, track->sampleCount());
    // The lower bound is the clamped first, so a reversed range or one past the end becomes empty
    // and is refused. In a track of 1000 samples, 1200 to 1500 becomes 1000 to 1000.
    last = std::clamp<qint64>(last, first, track->sampleCount());
    if (last <= first)
        return false;

    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        qDebug() << "[Sound] no audio output device";
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(track->sampleRate());
    format.setChannelCount(track->channelCount());
    format.setSampleFormat(sinkSampleFormat(*track));
    if (format.sampleFormat() == QAudioFormat::Unknown || !output.isFormatSupported(format)) {
        qDebug() << "[Sound] the audio output refuses" << track->sampleRate() << "Hz with"
                 << track->channelCount() << "channels";
        return false;
    }

    m_sink = std::make_unique<QAudioSink>(output, format);
    m_sink->setVolume(m_volume);
    // The track is moved into the source here, so track must not be used after this line.
    auto* source = new SampleRangeSource(std::move(track), first, last, loop, m_sink.get());
    source->open(QIODevice::ReadOnly);
    m_source = source;
    m_sink->start(source);
    if (m_sink->error() != QAudio::NoError) {
        qDebug() << "[Sound] the audio output did not start:" << m_sink->error();
        stop();
        return false;
    }
    return true;
}

bool TSoundOutputDevice::play(std::shared_ptr<const TSoundTrack> track, double fromSeconds,
                              double toSeconds, bool loop) {
    if (!track)
        return false;
    // Both positions are read before the track is moved into the call.
    const qint64 first = track->secondsToSample(fromSeconds);
    const qint64 last = track->secondsToSample(toSeconds);
    return playSamples(std::move(track), first, last, loop);
}
