#pragma once

#include <QObject>

#include <memory>

class QAudioSink;
class TSoundTrack;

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
    // 0..1; kept for the next playback as well.
    virtual void setVolume(double volume);
    // Microseconds the output has played since the last start.
    virtual qint64 processedUSecs() const;
    // True while queued audio remains.
    virtual bool isPlaying() const;
    // Plays samples first..last (per channel, last exclusive), from the start
    // again at the end when looping. False when nothing could be started:
    // no audio output on this machine, a format it refuses, or an empty range.
    virtual bool playSamples(std::shared_ptr<const TSoundTrack> track, qint64 first, qint64 last,
                             bool loop);
    // The same between two times in seconds.
    bool play(std::shared_ptr<const TSoundTrack> track, double fromSeconds, double toSeconds,
              bool loop);

private:
    std::unique_ptr<QAudioSink> m_sink;
    double m_volume = 1.0;
};
