#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QRecursiveMutex>
#include <QTimer>

#include <functional>
#include <memory>

class QIODevice;
class TSoundTrack;

// The audio output the device pushes bytes into: a QAudioSink on a real
// machine, a stand-in in tests.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual QAudioFormat format() const = 0;
    // Starts in push mode; the device to write to, null when it failed.
    virtual QIODevice* start() = 0;
    virtual void reset() = 0;
    virtual void stop() = 0;
    virtual QAudio::State state() const = 0;
    virtual QAudio::Error error() const = 0;
    virtual qsizetype bytesFree() const = 0;
    virtual qsizetype bufferSize() const = 0;
    virtual void setBufferSize(qsizetype bytes) = 0;
    virtual qint64 processedUSecs() const = 0;
    virtual void setVolume(double volume) = 0;
};

// Makes a sink for a format; null when the machine has no output that
// plays it.
using SoundSinkFactory = std::function<std::unique_ptr<SoundSink>(const QAudioFormat&)>;

// The default audio output of this machine.
std::unique_ptr<SoundSink> createSystemSoundSink(const QAudioFormat& format);

// Plays a range of a sound track: the range is copied into a queue that a
// 20 ms timer keeps feeding to the sink (80 ms ahead), or, for a scrub
// snippet, written whole with faded edges so that it does not click.
// Playback reads how far the sink got, so frames can follow the sound.
// Virtual so that tests of its users can stand in for it.
class TSoundOutputDevice : public QObject {
    Q_OBJECT

public:
    explicit TSoundOutputDevice(SoundSinkFactory makeSink = createSystemSoundSink,
                                QObject* parent = nullptr);
    ~TSoundOutputDevice() override;

    // Stops the sink at once and drops the queue; the sink is kept for the
    // next request.
    virtual void stop();
    // Drops what is still queued; the sink keeps running and plays out what
    // it already holds.
    virtual void discardQueue();
    // Kept for later playbacks too; the sink limits it to 0..1.
    virtual void setVolume(double volume);
    double volume() const { return m_volume; }
    // Microseconds the sink has played since it was last started.
    virtual qint64 processedUSecs() const;
    // True while queued audio remains to be handed over or heard.
    virtual bool isPlaying() const;
    // Plays frames first..last (last exclusive, both clamped into the track
    // and put in order), from the start again at the end when looping. A
    // scrub snippet is written whole with 4 ms fades at its edges. False
    // when nothing could be started: an empty range, or no output on this
    // machine that plays the track's format.
    virtual bool playSamples(const TSoundTrack& track, qint64 first, qint64 last, bool loop,
                             bool scrub = false);
    // The same between two times in seconds.
    bool play(const TSoundTrack& track, double fromSeconds, double toSeconds, bool loop,
              bool scrub = false);

    // Hands the sink as much of the queue as it takes; the feed timer calls
    // it every 20 ms.
    void feed();
    bool feeding() const { return m_feedTimer.isActive(); }
    SoundSink* sink() const { return m_sink.get(); }

private:
    bool startSink(const QAudioFormat& format, qsizetype bufferBytes);

    // Every operation holds it; feeding from inside a play request nests.
    mutable QRecursiveMutex m_mutex;
    SoundSinkFactory m_makeSink;
    std::unique_ptr<SoundSink> m_sink;
    QIODevice* m_output = nullptr;
    QTimer m_feedTimer;
    QByteArray m_queue;
    qint64 m_readPosition = 0;
    double m_volume = 0.5;
    bool m_looping = false;
};
