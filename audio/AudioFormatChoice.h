#pragma once

#include <QAudioFormat>
#include <QList>

#include <functional>

class QAudioDevice;

// What an input device says it can record, so the choice below can be made
// for a stand-in device too.
struct AudioDeviceFormats {
    bool isNull = true;
    QAudioFormat preferred;
    // Empty when the device does not report them.
    QList<QAudioFormat::SampleFormat> sampleFormats;
    std::function<bool(const QAudioFormat&)> supports;
};

AudioDeviceFormats audioDeviceFormats(const QAudioDevice& device);

// The recorder's format codes: channels in the low three bits, 8 for
// unsigned 8-bit samples, 0x20 for 32-bit integers, anything else 16-bit.
QAudioFormat audioFormatFromCode(int sampleRate, int code);

// The wanted format when the device records it (or there is no device);
// else the first the device supports among the wanted sample format and the
// usual ones, at the wanted or preferred rate and channel count; else the
// device's preferred format.
QAudioFormat chooseAudioFormat(const AudioDeviceFormats& device, int sampleRate, int code);
