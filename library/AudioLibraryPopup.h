#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class AudioInput;
class QLabel;
class QPushButton;

// The "Audio Library": picks a sound file ("Open…", other formats decoded to
// WAV first) or records a voice take ("Record…") and hands the WAV on as
// the sound to use. File dialogs and the audio input come through runners,
// which tests replace.
class AudioLibraryPopup : public QDialog {
    Q_OBJECT

public:
    using UseSound = std::function<bool(const QString& path)>;
    using OpenFileRunner = std::function<QString(QWidget* parent)>;
    using InputFactory = std::function<std::unique_ptr<AudioInput>()>;

    // `decodeFolder` holds the WAV copies of other formats (the cache folder
    // by default).
    AudioLibraryPopup(UseSound useSound, OpenFileRunner openFile, InputFactory input,
                      QString decodeFolder = {}, QWidget* parent = nullptr);

    QPushButton* openButton = nullptr;
    QPushButton* recordButton = nullptr;
    QLabel* problem = nullptr;

public slots:
    // Uses a sound file: WAV as it is, any other format decoded first.
    // Closes the library once the sound is in.
    void useSound(const QString& path);

private slots:
    void onOpen();
    void onRecord();

private:
    UseSound m_useSound;
    OpenFileRunner m_openFile;
    InputFactory m_input;
    QString m_decodeFolder;
};

// The real file dialog of sound files.
QString chooseSoundFile(QWidget* parent);
