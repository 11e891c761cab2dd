#pragma once

#include <QObject>

#include <memory>

class QAudioSink;
class TSoundTrack;
class SampleRangeSource;

// Plays a range of a sound track on the default audio output. Playback only
// reads how far the output got, so frames can follow the sound. Virtual so
// that tests can stand in for a device.
class TSoundOutputDevice : public QObject {
    Q_OBJECT

public:
    explicit TSoundOutputDevice(QObject* parent = nullptr);
    ~TSoundOutputDevice() override;

    // Stops the output and drops what was queued.
    virtual void stop();
    // Drops what is still queued; the output keeps running and plays out
    // what it already holds.
    virtual void discardQueue();
    // 0..1; kept for the next playback as well.
    virtual void setVolume(double volume);
    // Microseconds the output has played since the last start.
    virtual qint64 processedUSecs() const;
    // True while queued audio remains.
    virtual bool isPlaying() const;
    // Plays frames first..last (last exclusive) in the track's own format
    // (the working format: 32-bit integer stereo), from the start
    // again at the end when looping. False when nothing could be started:
    // no audio output on this machine, a format it refuses, or an empty range.
    virtual bool playSamples(std::shared_ptr<const TSoundTrack> track, qint64 first, qint64 last,
                             bool loop);
    // The same between two times in seconds.
    bool play(std::shared_ptr<const TSoundTrack> track, double fromSeconds, double toSeconds,
              bool loop);

private:
    std::unique_ptr<QAudioSink> m_sink;
    // Owned by the sink.
    SampleRangeSource* m_source = nullptr;
    double m_volume = 1.0;
};
