#pragma once

#include <QDialog>

#include <memory>

class AudioInput;
class AudioWriterWAV;
class QLabel;
class QPushButton;

// Records a voice take into a WAV file in the cache folder; "Save and
// Insert" copies it to the recordings folder and announces it with
// audioRecorded. The owner decides what becomes of it.
class AudioRecordingPopup : public QDialog {
    Q_OBJECT

public:
    // Folders default to the cache folder and Documents/Vexlora/Audio/Recordings.
    explicit AudioRecordingPopup(std::unique_ptr<AudioInput> input, QString takeFolder = {},
                                 QString recordingsFolder = {}, QWidget* parent = nullptr);
    ~AudioRecordingPopup() override;

    QString takePath() const { return m_takePath; }
    AudioWriterWAV* writer() const { return m_writer.get(); }

    QPushButton* recordButton = nullptr;
    QPushButton* saveButton = nullptr;
    QLabel* recordTime = nullptr;
    // Tells why a take could not be recorded or kept.
    QLabel* problem = nullptr;

signals:
    void audioRecorded(const QString& path);

private slots:
    void onRecordButtonPressed();
    void onSaveButtonPressed();
    void updateRecordDuration(qlonglong duration);

private:
    void prepareRecordingFile();
    void stopTake();

    std::unique_ptr<AudioInput> m_input;
    std::unique_ptr<AudioWriterWAV> m_writer;
    QString m_takeFolder;
    QString m_recordingsFolder;
    QString m_takePath;
    bool m_recording = false;
};
