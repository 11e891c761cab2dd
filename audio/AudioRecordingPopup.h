#pragma once

#include <QDialog>
#include <QMediaPlayer>

#include <memory>

class AudioInput;
class AudioLevelsDisplay;
class AudioWriterWAV;
class QAudioOutput;
class QComboBox;
class QLabel;
class QPushButton;

// Records a voice take into a WAV file in the cache folder, plays it back,
// and on "Save and Insert" copies it to the recordings folder and announces
// it with audioRecorded. The owner decides what becomes of it.
class AudioRecordingPopup : public QDialog {
    Q_OBJECT

public:
    // Folders default to the cache folder and Documents/Vexlora/Audio/Recordings.
    explicit AudioRecordingPopup(std::unique_ptr<AudioInput> input, QString takeFolder = {},
                                 QString recordingsFolder = {}, QWidget* parent = nullptr);
    ~AudioRecordingPopup() override;

    QString takePath() const { return m_takePath; }
    AudioWriterWAV* writer() const { return m_writer.get(); }

    QComboBox* deviceList = nullptr;
    QComboBox* rateList = nullptr;
    QPushButton* refreshButton = nullptr;
    QComboBox* formatList = nullptr;
    AudioLevelsDisplay* levels = nullptr;
    QPushButton* recordButton = nullptr;
    QPushButton* pauseRecordingButton = nullptr;
    QLabel* recordTime = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* pausePlaybackButton = nullptr;
    QLabel* playTime = nullptr;
    QPushButton* saveButton = nullptr;
    // Tells why a take could not be recorded, played or kept.
    QLabel* problem = nullptr;

signals:
    void audioRecorded(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void onRecordButtonPressed();
    void onPauseRecordingButtonPressed();
    void onPlayButtonPressed();
    void onPausePlaybackButtonPressed();
    void onSaveButtonPressed();
    void updateRecordDuration(qlonglong duration);
    void updatePlaybackDuration(qlonglong duration);
    void onMediaStateChanged(QMediaPlayer::PlaybackState state);
    void onInputDeviceChanged();
    void onAudioSettingChanged();
    void onRefreshButtonPressed();

private:
    void buildControls();
    void refreshInputDevices();
    // The first "recordedAudio" name that neither the take folder nor the
    // recordings folder holds.
    QString freeTakeName() const;
    void prepareRecordingFile();
    void resetControls();
    // Enables the controls that choose the input.
    void setInputChoiceEnabled(bool enabled);
    // Ends the take; false when it could not be written (said in `problem`).
    bool stopTake();
    void stopPlayback();
    bool ensurePlayer();

    std::unique_ptr<AudioInput> m_input;
    std::unique_ptr<AudioWriterWAV> m_writer;
    QString m_takeFolder;
    QString m_recordingsFolder;
    QString m_takePath;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audioOutput = nullptr;
    bool m_refreshing = false;
    bool m_recording = false;
    bool m_recordingPaused = false;
    bool m_takeFailed = false;
};
