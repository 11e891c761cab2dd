/*
 * Captures audio from a system input through QAudioSource, behind the AudioInput interface.
 * Selecting a device stops the current source and stores the device with a format chosen for it;
 * start builds a new source from that pair. A selection therefore needs a new start to take
 * effect, and the other controls do nothing before the first one.
 */
#include "audio/AudioInput.h"

#include "audio/AudioFormatChoice.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>

namespace {

constexpr int defaultRate = 44100;
// audioFormatFromCode reads 17 as one channel from the low three bits, and the remaining 0x10
// falls to its 16-bit default.
constexpr int monoSixteenBits = 17;

class DeviceAudioInput : public AudioInput {
public:
    DeviceAudioInput() { selectDevice(defaultDeviceDescription(), defaultRate, monoSixteenBits); }

    QStringList deviceDescriptions() const override {
        QStringList descriptions;
        for (const QAudioDevice& device : QMediaDevices::audioInputs())
            descriptions << device.description();
        return descriptions;
    }

    QString defaultDeviceDescription() const override {
        return QMediaDevices::defaultAudioInput().description();
    }

    QList<AudioInputDevice> inputDevices() const override {
        QList<AudioInputDevice> devices;
        for (const QAudioDevice& device : QMediaDevices::audioInputs())
            devices.append({device.id(), device.description()});
        return devices;
    }

    void selectDevice(const QString& description, int sampleRate, int formatCode) override {
        select([&](const QAudioDevice& device) { return device.description() == description; },
               sampleRate, formatCode);
    }

    void selectDeviceById(const QByteArray& id, int sampleRate, int formatCode) override {
        select([&](const QAudioDevice& device) { return device.id() == id; }, sampleRate,
               formatCode);
    }

    QAudioFormat format() const override { return m_format; }

    bool start(QIODevice* sink) override {
        if (m_device.isNull())
            return false;
        m_source = std::make_unique<QAudioSource>(m_device, m_format);
        // The source does not own the sink, so the sink has to outlive the recording.
        m_source->start(sink);
        return m_source->error() == QAudio::NoError;
    }

    void stop() override {
        // The source is kept after stopping, so processedUSecs still has an object to ask.
        if (m_source)
            m_source->stop();
    }

    qint64 processedUSecs() const override { return m_source ? m_source->processedUSecs() : 0; }

    void suspend() override {
        if (m_source)
            m_source->suspend();
    }

    void resume() override {
        if (m_source)
            m_source->resume();
    }

private:
    template <typename Matches> void select(Matches matches, int sampleRate, int formatCode) {
        stop();
        // Stays selected when nothing below matches; it is null when the system has no input, and
        // start then returns false.
        m_device = QMediaDevices::defaultAudioInput();
        for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
            // There is no break, so of two inputs with the same description the later one wins.
            if (matches(device))
                m_device = device;
        }
        m_format = chooseAudioFormat(audioDeviceFormats(m_device), sampleRate, formatCode);
    }

    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSource> m_source;
};

} // namespace

std::unique_ptr<AudioInput> createDefaultAudioInput() {
    return std::make_unique<DeviceAudioInput>();
}

QMediaDevices* systemMediaDevices() {
    // Made on the first call and deleted with the application object, which must exist by then to
    // become the parent.
    static QMediaDevices* devices = new QMediaDevices(QCoreApplication::instance());
    return devices;
}
