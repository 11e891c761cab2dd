#pragma once

#include "audio/AudioInput.h"

#include <QAudioFormat>
#include <QIODevice>
#include <QStringList>

#include <functional>

// A microphone the test feeds by hand: once started it hands the test the
// device to write captured audio into (`*sink`), and it reports the captured
// time the test gives it. It records nothing by itself.
class FakeAudioInput : public AudioInput {
public:
    explicit FakeAudioInput(QIODevice** sink = nullptr, int sampleRate = 44100)
        : m_sink(sink)
        , m_sampleRate(sampleRate) {}

    QStringList deviceDescriptions() const override { return devices; }
    QString defaultDeviceDescription() const override {
        return defaultDevice.isEmpty() ? devices.value(0) : defaultDevice;
    }
    // Each device's id is its entry in `ids`, else its description.
    QList<AudioInputDevice> inputDevices() const override {
        QList<AudioInputDevice> listed;
        for (int i = 0; i < devices.size(); ++i)
            listed.append({i < ids.size() ? ids[i] : devices[i].toUtf8(), devices[i]});
        return listed;
    }
    void selectDevice(const QString& description, int sampleRate, int formatCode) override {
        selections << QStringLiteral("%1 %2 %3").arg(description).arg(sampleRate).arg(formatCode);
    }
    void selectDeviceById(const QByteArray& id, int sampleRate, int formatCode) override {
        selections << QStringLiteral("id %1 %2 %3")
                          .arg(QString::fromUtf8(id))
                          .arg(sampleRate)
                          .arg(formatCode);
    }
    QAudioFormat format() const override {
        QAudioFormat format;
        format.setSampleRate(m_sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        return format;
    }
    bool start(QIODevice* sink) override {
        if (m_sink)
            *m_sink = starts ? sink : nullptr;
        return starts;
    }
    void stop() override {
        if (m_sink)
            *m_sink = nullptr;
    }
    qint64 processedUSecs() const override { return capturedUs ? capturedUs() : 0; }
    void suspend() override { ++suspends; }
    void resume() override { ++resumes; }

    QStringList devices{QStringLiteral("Test microphone")};
    QList<QByteArray> ids;
    QString defaultDevice; // empty: the first device
    bool starts = true;
    std::function<qint64()> capturedUs;
    QStringList selections;
    int suspends = 0;
    int resumes = 0;

private:
    QIODevice** m_sink;
    int m_sampleRate;
};
