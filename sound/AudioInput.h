#pragma once

#include <QAudioFormat>

#include <memory>

class QIODevice;

// Where a take's audio comes from: the default input device, or a stand-in
// in tests. It pushes raw audio in its format into the device given.
class AudioInput {
public:
    virtual ~AudioInput() = default;
    virtual QAudioFormat format() const = 0;
    // False when no input device can record.
    virtual bool start(QIODevice* sink) = 0;
    virtual void stop() = 0;
};

// The system's default audio input, recording 44.1 kHz mono 16-bit where it
// can and its preferred format otherwise.
std::unique_ptr<AudioInput> createDefaultAudioInput();
