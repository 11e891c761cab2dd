#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>

class QIODevice;
class QMediaDevices;

// One of the system's audio inputs: descriptions repeat (two headsets of a
// model), ids do not.
struct AudioInputDevice {
    QByteArray id;
    QString description;
};

// Where a take's audio comes from: the system's audio inputs, or a stand-in
// in tests. It pushes raw audio in its format into the device given.
class AudioInput {
public:
    virtual ~AudioInput() = default;
    // The inputs by description, in the system's order.
    virtual QStringList deviceDescriptions() const = 0;
    virtual QString defaultDeviceDescription() const = 0;
    virtual QList<AudioInputDevice> inputDevices() const = 0;
    // Records from the last input so described (the default one when none
    // is) in the format chooseAudioFormat picks for the rate and code.
    virtual void selectDevice(const QString& description, int sampleRate, int formatCode) = 0;
    // The same by id; an id no input has now picks the default one.
    virtual void selectDeviceById(const QByteArray& id, int sampleRate, int formatCode) = 0;
    virtual QAudioFormat format() const = 0;
    // False when no input device can record.
    virtual bool start(QIODevice* sink) = 0;
    virtual void stop() = 0;
    // Microseconds of audio the input has captured since it started: the
    // clock of what was actually heard.
    virtual qint64 processedUSecs() const = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

// The system's audio inputs, starting on the default one at 44.1 kHz mono
// 16-bit where it can.
std::unique_ptr<AudioInput> createDefaultAudioInput();

// The application's one watcher of the system's audio devices, made on first
// use: its audioInputsChanged tells when inputs come or go.
QMediaDevices* systemMediaDevices();
