/*
 * Turns a picked file or a fresh recording into a WAV and offers it to a callback that decides
 * whether it is taken. Both buttons end in useSound, which decodes other formats into a folder,
 * closes the dialog on success and otherwise shows the reason in the problem label and stays open.
 */
#include "library/AudioLibraryPopup.h"

#include "devices/AudioDecoder.h"
#include "sound/AudioInput.h"
#include "sound/AudioRecordingPopup.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

// The three callbacks are called later without a check for empty, so each must hold a function.
AudioLibraryPopup::AudioLibraryPopup(UseSound useSound, OpenFileRunner openFile, InputFactory input,
                                     QString decodeFolder, QWidget* parent)
    : QDialog(parent)
    , m_useSound(std::move(useSound))
    , m_openFile(std::move(openFile))
    , m_input(std::move(input))
    , m_decodeFolder(decodeFolder.isEmpty()
                         ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                               QStringLiteral("/decodedAudio")
                         : std::move(decodeFolder)) {
    setWindowTitle(tr("Audio Library"));
    openButton = new QPushButton(tr("Open…"), this);
    openButton->setToolTip(tr("Use a sound file (WAV, MP3, Ogg, FLAC, AAC…)"));
    recordButton = new QPushButton(tr("Record…"), this);
    recordButton->setToolTip(tr("Record a voice take"));
    problem = new QLabel(this);
    problem->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openButton);
    buttons->addWidget(recordButton);
    layout->addLayout(buttons);
    layout->addWidget(problem);
    connect(openButton, &QPushButton::clicked, this, &AudioLibraryPopup::onOpen);
    connect(recordButton, &QPushButton::clicked, this, &AudioLibraryPopup::onRecord);
}

void AudioLibraryPopup::onOpen() {
    const QString path = m_openFile(this);
    // An empty path means that the choice was cancelled; the dialog and any shown problem stay as
    // they are.
    if (!path.isEmpty())
        useSound(path);
}

void AudioLibraryPopup::onRecord() {
    // Each press makes a new recorder with its own audio input. Since show() returns at once, the
    // recorder must delete itself on closing, or closed ones would pile up until this dialog is
    // destroyed.
    auto* recorder = new AudioRecordingPopup(m_input(), QString(), QString(), this);
    recorder->setAttribute(Qt::WA_DeleteOnClose);
    connect(recorder, &AudioRecordingPopup::audioRecorded, this, &AudioLibraryPopup::useSound);
    recorder->show();
}

void AudioLibraryPopup::useSound(const QString& path) {
    QString wav = path;
    if (QFileInfo(path).suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0) {
        QDir().mkpath(m_decodeFolder);
        // Only the last suffix is replaced, so "voice.take2.mp3" becomes "voice.take2.wav" in the
        // decode folder.
        wav = m_decodeFolder + QLatin1Char('/') + QFileInfo(path).completeBaseName() +
              QStringLiteral(".wav");
        QString error;
        if (!decodeAudioToWav(path, wav, &error)) {
            problem->setText(error);
            return;
        }
    }
    // The file is checked first, so the callback runs only for a usable WAV. Its false return is
    // shown to the user in the same way as an unreadable file.
    if (!isUsableWavFile(wav) || !m_useSound(wav)) {
        problem->setText(tr("The sound could not be read."));
        return;
    }
    problem->clear();
    accept();
}

// Returns an empty string when the user cancels, which onOpen relies on.
QString chooseSoundFile(QWidget* parent) {
    return QFileDialog::getOpenFileName(
        parent, AudioLibraryPopup::tr("Open Sound"), QString(),
        AudioLibraryPopup::tr("Sound files (*.wav *.mp3 *.ogg *.oga *.flac *.m4a *.aac *.aif "
                              "*.aiff *.opus);;All files (*)"));
}
