#pragma once

#include "library/CategoryLibrary.h"

#include <QMediaPlayer>
#include <QPushButton>

#include <functional>
#include <memory>

class AudioInput;
class AudioRecordingPopup;
class QAudioOutput;
class QLabel;

// The play button of a sound row; a right click on it opens no menu.
class AudioIconButton : public QPushButton {
    Q_OBJECT

public:
    explicit AudioIconButton(QWidget* parent);

signals:
    void contextMenuClicked(QContextMenuEvent* event);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// One sound: play, stop and use buttons before its name. Chosen only with
// its use button; a drag starts from the rest of the row.
class AudioItem : public CategoryItem {
    Q_OBJECT

public:
    explicit AudioItem(QWidget* parent);

    void setName(const QString& name) override;
    AudioIconButton* playButton() const { return m_playButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QPushButton* useButton() const { return m_useButton; }

signals:
    void playPressed(const QString& path);
    void stopPressed(const QString& path);
    void usePressed(const QString& path);

public slots:
    void playStopped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void onPlay();
    void onStop();
    void onUse();

private:
    AudioIconButton* m_playButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_useButton = nullptr;
    QLabel* m_nameLabel = nullptr;
};

// The "Audio Library": sounds by category below Documents/Vexlora/Audio
// and beside the program, with a preview player, the recorder, import (MP3
// converted to WAV) and Load. The chosen WAV goes out with useSound.
class AudioLibrary : public CategoryLibrary {
    Q_OBJECT

public:
    using InputFactory = std::function<std::unique_ptr<AudioInput>()>;
    // Roots default to the user's Documents folder and the program's folder.
    explicit AudioLibrary(InputFactory input, QWidget* parent = nullptr, QString userRoot = {},
                          QString includedRoot = {});
    ~AudioLibrary() override;

    // Lists a sound under a category: copied (or converted from MP3) into the
    // user root, or with `registerOnly` taken where it lies. False when
    // nothing was added.
    bool importSound(const QString& path, const QString& category, bool registerOnly);
    // Decodes a file into a WAV in the user root under a free name; empty
    // when that failed.
    QString convertToLibraryWav(const QString& path);
    void stopPreview();

    // Tests replace the single-file dialog of Load, the recorder's run and,
    // before the recorder is first made, its microphone.
    using FileRunner = std::function<QString(const QString& caption, const QString& folder,
                                             const QString& filter)>;
    void setFileRunner(FileRunner runner);
    using RecorderRunner = std::function<void(AudioRecordingPopup& recorder)>;
    void setRecorderRunner(RecorderRunner runner);
    void setInputFactory(InputFactory input) { m_input = std::move(input); }

    QPushButton* importButton() const { return m_importButton; }
    QPushButton* loadButton() const { return m_loadButton; }
    QPushButton* recordButton() const { return m_recordButton; }
    QMediaPlayer* player() const { return m_player; }

signals:
    void playStopped();
    void useSound(const QString& path);

public slots:
    void onPlayPressed(const QString& path);
    void onStopPressed(const QString& path);
    void onAddPressed(const QString& path);
    void addRecording(const QString& path);
    void openAudioRecorder();
    void importButtonPressed();
    void importOnceButtonPressed();
    void playingChanged(QMediaPlayer::PlaybackState state);

protected:
    CategoryItem* makeItem(const QString& path) override;
    void releaseItemFile(const QString& path) override;
    bool takesDroppedFile(const QString& path) const override;
    void importDroppedFile(const QString& path) override;

private:
    AudioItem* newItem(const QString& path);
    bool ensurePlayer();
    // The WAV to hand on for a chosen file; empty when it cannot be read.
    QString usableSound(const QString& path);

    QPushButton* m_importButton = nullptr;
    QPushButton* m_loadButton = nullptr;
    QPushButton* m_recordButton = nullptr;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audioOutput = nullptr;
    AudioRecordingPopup* m_recorder = nullptr;
    InputFactory m_input;
    FileRunner m_chooseFile;
    RecorderRunner m_runRecorder;
};
