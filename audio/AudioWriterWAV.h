#pragma once

#include <QAudioFormat>
#include <QIODevice>

#include <memory>

class QFile;

// Takes the raw audio an input pushes and writes it as a RIFF WAVE file:
// straight into the file behind a 44-byte gap (file mode), or collected in
// memory and written whole at the end. The header goes in when the take
// stops, so a take is a valid file only after stop().
class AudioWriterWAV : public QIODevice {
    Q_OBJECT

public:
    explicit AudioWriterWAV(const QAudioFormat& format, QObject* parent = nullptr);
    ~AudioWriterWAV() override;

    // Adopts the format of the coming audio and starts the counters afresh.
    void setFormat(const QAudioFormat& format);
    // False when the file cannot be opened (file mode).
    bool start(const QString& fileName, bool inMemory);
    // Ends the take and writes the header; false when the file cannot be
    // written. Nothing to do when no take runs.
    bool stop();
    bool isTakeRunning() const { return isOpen(); }

    // Peak of the last chunk and of the whole take, 0..1 of full scale.
    double level() const { return m_level; }
    double peakLevel() const { return m_peakLevel; }
    qint64 totalBytes() const { return m_total; }

signals:
    // Milliseconds of audio received so far.
    void update(qlonglong duration);

protected:
    qint64 writeData(const char* data, qint64 length) override;
    qint64 readData(char*, qint64) override { return 0; }

private:
    QByteArray header() const;

    QString m_fileName;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QByteArray> m_buffer;
    QAudioFormat m_format;
    qint64 m_total = 0;
    double m_msPerByte = 0.0;
    double m_fullScale = 1.0;
    double m_level = 0.0;
    double m_peakLevel = 0.0;
};
