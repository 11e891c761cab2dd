/*
 * Settles the recording format from a sample rate, a format code and what a device reports.
 * audioDeviceFormats gathers the report, audioFormatFromCode decodes the request, and
 * chooseAudioFormat looks for the supported format nearest to it.
 */
#include "audio/AudioFormatChoice.h"

#include <QAudioDevice>

AudioDeviceFormats audioDeviceFormats(const QAudioDevice& device) {
    AudioDeviceFormats formats;
    formats.isNull = device.isNull();
    if (formats.isNull)
        return formats;
    formats.preferred = device.preferredFormat();
    formats.sampleFormats = device.supportedSampleFormats();
    // The device is captured by copy, so the test outlives the caller's reference.
    formats.supports = [device](const QAudioFormat& format) {
        return device.isFormatSupported(format);
    };
    return formats;
}

QAudioFormat audioFormatFromCode(int sampleRate, int code) {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    // Zero channel bits mean mono; code 0x0A gives two channels of unsigned 8-bit samples.
    format.setChannelCount((code & 7) == 0 ? 1 : code & 7);
    switch (code & 0x38) {
    case 0x08:
        format.setSampleFormat(QAudioFormat::UInt8);
        break;
    case 0x20:
        format.setSampleFormat(QAudioFormat::Int32);
        break;
    default:
        format.setSampleFormat(QAudioFormat::Int16);
        break;
    }
    return format;
}

QAudioFormat chooseAudioFormat(const AudioDeviceFormats& device, int sampleRate, int code) {
    const QAudioFormat wanted = audioFormatFromCode(sampleRate, code);
    if (device.isNull || !device.supports || device.supports(wanted))
        return wanted;
    const QAudioFormat& preferred = device.preferred;
    QList<QAudioFormat::SampleFormat> candidates;
    for (const QAudioFormat::SampleFormat sample :
         {wanted.sampleFormat(), QAudioFormat::Int16, QAudioFormat::Int32, QAudioFormat::UInt8,
          QAudioFormat::Float, preferred.sampleFormat()}) {
        if (sample == QAudioFormat::Unknown || candidates.contains(sample))
            continue;
        // An empty list means the device did not report its formats, so nothing is ruled out here.
        if (!device.sampleFormats.isEmpty() && !device.sampleFormats.contains(sample))
            continue;
        candidates.append(sample);
    }
    for (const QAudioFormat::SampleFormat sample : candidates) {
        // Sample format outranks rate, and rate outranks channels. With 44100 Hz mono wanted and
        // 48000 Hz stereo preferred, each sample format is tried at 44100/1, 44100/2, 48000/1 and
        // 48000/2.
        for (const int rate : {wanted.sampleRate(), preferred.sampleRate()}) {
            for (const int channels : {wanted.channelCount(), preferred.channelCount()}) {
                QAudioFormat format;
                format.setSampleFormat(sample);
                format.setSampleRate(rate);
                format.setChannelCount(channels);
                if (device.supports(format))
                    return format;
            }
        }
    }
    return preferred;
}
