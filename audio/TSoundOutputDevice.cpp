/*
 * Plays a range of a track through an audio sink by copying its bytes into a queue and pushing
 * them as the sink frees space. playSamples fills m_queue, reuses or opens a sink and calls feed
 * once; for normal playback m_feedTimer then repeats feed, while a scrub snippet is faded at its
 * edges and gets no timer. The queue, read position, sink and output device are guarded by
 * m_mutex, which has to be recursive because playSamples calls stop and feed, and feed calls
 * discardQueue, with the lock held.
 */
#include "audio/TSoundOutputDevice.h"

#include "audio/TSoundTrack.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QDebug>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

namespace {

constexpr int feedIntervalMs = 20;
// Four feed intervals, so a late timer tick does not drain the sink at once.
constexpr qint64 playbackBufferUs = 80000;
constexpr qint64 scrubBufferUs = 200000;
constexpr qint64 scrubFadeUs = 4000;

class SystemSoundSink : public SoundSink {
public:
    SystemSoundSink(const QAudioDevice& device, const QAudioFormat& format)
        : m_sink(device, format) {}

    QAudioFormat format() const override { return m_sink.format(); }
    QIODevice* start() override { return m_sink.start(); }
    void reset() override { m_sink.reset(); }
    void stop() override { m_sink.stop(); }
    QAudio::State state() const override { return m_sink.state(); }
    QAudio::Error error() const override { return m_sink.error(); }
    qsizetype bytesFree() const override { return m_sink.bytesFree(); }
    qsizetype bufferSize() const override { return m_sink.bufferSize(); }
    void setBufferSize(qsizetype bytes) override { m_sink.setBufferSize(bytes); }
    qint64 processedUSecs() const override { return m_sink.processedUSecs(); }
    void setVolume(double volume) override { m_sink.setVolume(volume); }

private:
    QAudioSink m_sink;
};

// The sink's sample format for a track's samples; unset for a layout no
// sink plays (24-bit words, signed 8-bit).
QAudioFormat::SampleFormat sinkSampleFormat(const TSoundTrack& track) {
    switch (track.bitsPerSample()) {
    case 8:
        return track.isSampleSigned() ? QAudioFormat::Unknown : QAudioFormat::UInt8;
    case 16:
        return QAudioFormat::Int16;
    case 32:
        return track.sampleType() == 1 ? QAudioFormat::Int32 : QAudioFormat::Float;
    default:
        return QAudioFormat::Unknown;
    }
}

bool sameFormat(const QAudioFormat& a, const QAudioFormat& b) {
    return a.sampleRate() == b.sampleRate() && a.channelCount() == b.channelCount() &&
           a.sampleFormat() == b.sampleFormat();
}

template <class T> void scaleSample(uchar* at, double factor) {
    // Copied out and back because the byte pointer carries no alignment promise for T. Factors
    // from 0 to 1 keep the product in range; the cast truncates toward zero.
    T value;
    std::memcpy(&value, at, sizeof(T));
    value = T(double(value) * factor);
    std::memcpy(at, &value, sizeof(T));
}

void scaleFrame(uchar* frame, int channels, QAudioFormat::SampleFormat format, double factor) {
    for (int c = 0; c < channels; ++c) {
        switch (format) {
        case QAudioFormat::UInt8:
            // Unsigned 8-bit silence is 128, so the distance from 128 is scaled: 228 at factor 0.5
            // becomes 178.
            frame[c] = uchar(std::clamp(int((frame[c] - 128) * factor) + 128, 0, 255));
            break;
        case QAudioFormat::Int16:
            scaleSample<qint16>(frame + c * 2, factor);
            break;
        case QAudioFormat::Int32:
            scaleSample<qint32>(frame + c * 4, factor);
            break;
        default:
            break;
        }
    }
}

// Ramps the first and last 4 ms of a snippet from and to silence, so that
// cutting one frame's span out of a sound does not click.
void fadeEdges(QByteArray& bytes, const QAudioFormat& format) {
    if (format.sampleFormat() == QAudioFormat::Float ||
        format.sampleFormat() == QAudioFormat::Unknown || format.channelCount() < 1)
        return;
    const int frameBytes = format.bytesPerFrame();
    const qint64 frames = bytes.size() / frameBytes;
    if (frames < 2)
        return;
    // At 48000 Hz n is 192 frames; half the snippet is the limit, so the two ramps never scale the
    // same frame.
    const qint64 n = std::clamp<qint64>(format.framesForDuration(scrubFadeUs), 1, frames / 2);
    uchar* data = reinterpret_cast<uchar*>(bytes.data());
    for (qint64 j = 0; j < n; ++j) {
        scaleFrame(data + j * frameBytes, format.channelCount(), format.sampleFormat(),
                   double(j) / double(n));
        scaleFrame(data + (frames - n + j) * frameBytes, format.channelCount(),
                   format.sampleFormat(), double(n - j) / double(n));
    }
}

} // namespace

std::unique_ptr<SoundSink> createSystemSoundSink(const QAudioFormat& format) {
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        qDebug() << "[Sound] no audio output device";
        return nullptr;
    }
    if (format.sampleFormat() == QAudioFormat::Unknown || !output.isFormatSupported(format)) {
        qDebug() << "[Sound] the audio output refuses" << format.sampleRate() << "Hz with"
                 << format.channelCount() << "channels";
        return nullptr;
    }
    return std::make_unique<SystemSoundSink>(output, format);
}

TSoundOutputDevice::TSoundOutputDevice(SoundSinkFactory makeSink, QObject* parent)
    : QObject(parent)
    , m_makeSink(std::move(makeSink)) {
    m_feedTimer.setInterval(feedIntervalMs);
    connect(&m_feedTimer, &QTimer::timeout, this, &TSoundOutputDevice::feed);
}

TSoundOutputDevice::~TSoundOutputDevice() {
    const QMutexLocker lock(&m_mutex);
    m_feedTimer.stop();
    if (m_sink)
        m_sink->stop();
}

void TSoundOutputDevice::stop() {
    const QMutexLocker lock(&m_mutex);
    m_feedTimer.stop();
    if (m_sink)
        m_sink->stop();
    // The sink is kept for reuse, but the device it returned from start is no longer valid once
    // stopped, and a null m_output turns feed and isPlaying off.
    m_output = nullptr;
    m_queue.clear();
    m_readPosition = 0;
}

void TSoundOutputDevice::discardQueue() {
    const QMutexLocker lock(&m_mutex);
    m_queue.clear();
    m_readPosition = 0;
}

void TSoundOutputDevice::setVolume(double volume) {
    const QMutexLocker lock(&m_mutex);
    // Remembered even without a sink, so that startSink can apply it to the next one.
    m_volume = volume;
    if (m_sink)
        m_sink->setVolume(volume);
}

qint64 TSoundOutputDevice::processedUSecs() const {
    const QMutexLocker lock(&m_mutex);
    return m_sink ? m_sink->processedUSecs() : 0;
}

bool TSoundOutputDevice::isPlaying() const {
    const QMutexLocker lock(&m_mutex);
    if (!m_sink || !m_output || m_queue.isEmpty())
        return false;
    // With the whole queue written, the sink can still have buffered sound to play, so the end is
    // judged by time: a queue of 1 s counts as playing until 1 s has been processed.
    if (!m_looping && m_readPosition >= m_queue.size())
        return m_sink->processedUSecs() < m_sink->format().durationForBytes(m_queue.size());
    return true;
}

bool TSoundOutputDevice::startSink(const QAudioFormat& format, qsizetype bufferBytes) {
    if (m_sink)
        m_sink->stop();
    // Cleared before m_sink is replaced, since the device belongs to the old sink and would
    // dangle.
    m_output = nullptr;
    m_sink = m_makeSink ? m_makeSink(format) : nullptr;
    if (!m_sink)
        return false;
    m_sink->setVolume(m_volume);
    // The buffer size has to be set before start to take effect.
    m_sink->setBufferSize(bufferBytes);
    m_output = m_sink->start();
    return m_output != nullptr;
}

bool TSoundOutputDevice::playSamples(const TSoundTrack& track, qint64 first, qint64 last,
                                     bool loop, bool scrub) {
    const QMutexLocker lock(&m_mutex);
    first = std::clamp<qint64>(first, 0, track.sampleCount());
    last = std::clamp<qint64>(last, 0, track.sampleCount());
    // A reversed range plays forward: 900 to 100 becomes 100 to 900, with last excluded.
    if (first > last)
        std::swap(first, last);
    if (first == last || !track.buffer()) {
        stop();
        return false;
    }

    QAudioFormat format;
    format.setSampleRate(track.sampleRate());
    format.setChannelCount(track.channelCount());
    format.setSampleFormat(sinkSampleFormat(track));
    const qint64 frameBytes = track.sampleSize();
    // A deep copy, so playback does not depend on the track staying alive and fadeEdges can alter
    // the bytes.
    m_queue = QByteArray(reinterpret_cast<const char*>(track.buffer()) + first * frameBytes,
                         qsizetype((last - first) * frameBytes));
    m_readPosition = 0;
    m_looping = loop;

    const bool reusable = m_sink && sameFormat(m_sink->format(), format);
    if (!scrub) {
        if (reusable) {
            // reset drops sound still buffered from the previous call, so the new range is heard
            // at once.
            m_sink->reset();
            m_output = m_sink->start();
        } else if (!startSink(format, format.bytesForDuration(playbackBufferUs))) {
            stop();
            return false;
        }
        if (!m_output) {
            stop();
            return false;
        }
        m_feedTimer.start();
    } else {
        fadeEdges(m_queue, format);
        m_feedTimer.stop();
        // feed runs just once for a snippet, hence a buffer at least as large as the snippet; 200
        // ms is the floor, which lets later short snippets reuse the sink.
        const qsizetype needed =
            std::max<qsizetype>(m_queue.size(), format.bytesForDuration(scrubBufferUs));
        if (reusable && m_sink->bufferSize() >= needed) {
            // A running sink is not reset: the snippet is queued behind what is still playing.
            if (m_sink->state() == QAudio::StoppedState || !m_output)
                m_output = m_sink->start();
        } else if (!startSink(format, needed)) {
            stop();
            return false;
        }
        if (!m_output) {
            stop();
            return false;
        }
    }
    feed();
    return true;
}

bool TSoundOutputDevice::play(const TSoundTrack& track, double fromSeconds, double toSeconds,
                              bool loop, bool scrub) {
    return playSamples(track, track.secondsToSample(fromSeconds), track.secondsToSample(toSeconds),
                       loop, scrub);
}

void TSoundOutputDevice::feed() {
    const QMutexLocker lock(&m_mutex);
    if (!m_sink || !m_output || m_queue.isEmpty())
        return;
    const QAudio::Error error = m_sink->error();
    // An underrun just means the data came too late or ended, so feeding goes on; other errors
    // drop the queue, which makes isPlaying false.
    if (error != QAudio::NoError && error != QAudio::UnderrunError) {
        qWarning().nospace() << "[Sound] the audio output failed: error " << int(error);
        discardQueue();
        return;
    }
    qint64 free = m_sink->bytesFree();
    while (free > 0) {
        qint64 remaining = m_queue.size() - m_readPosition;
        if (remaining <= 0) {
            if (!m_looping)
                break;
            m_readPosition = 0;
            remaining = m_queue.size();
        }
        // write may take less than offered, so the position moves by what it took and the next
        // write carries on there. When looping with a 1000-byte queue and 2500 bytes free, full
        // writes of 1000, 1000 and 500 leave m_readPosition at 500.
        const qint64 written =
            m_output->write(m_queue.constData() + m_readPosition, std::min(remaining, free));
        if (written <= 0)
            break;
        m_readPosition += written;
        free -= written;
    }
}
