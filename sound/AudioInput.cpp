/*
 * Wraps a QAudioSource on the default input device behind the AudioInput interface. Device and
 * format are settled once at construction, so a caller can read format() to prepare its sink
 * before start() opens the source.
 */
#include "sound/AudioInput.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

namespace {

class DeviceAudioInput : public AudioInput {
public:
    DeviceAudioInput()
        : m_device(QMediaDevices::defaultAudioInput()) {
        m_format.setSampleRate(44100);
        m_format.setChannelCount(1);
        m_format.setSampleFormat(QAudioFormat::Int16);
        if (!m_device.isNull() && !m_device.isFormatSupported(m_format))
            m_format = m_device.preferredFormat();
    }

    QAudioFormat format() const override { return m_format; }

    bool start(QIODevice* sink) override {
        if (m_device.isNull())
            return false;
        // Each start replaces the previous source. The sink is only borrowed, so it must stay
        // alive while recording runs.
        m_source = std::make_unique<QAudioSource>(m_device, m_format);
        m_source->start(sink);
        return m_source->error() == QAudio::NoError;
    }

    void stop() override {
        if (m_source)
            m_source->stop();
    }

private:
    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSource> m_source;
};

} // namespace

std::unique_ptr<AudioInput> createDefaultAudioInput() {
    return std::make_unique<DeviceAudioInput>();
}
