/*
 * Drives one voice take at a time through recording, playback and saving, with m_takePath naming
 * the file all three share. Recording opens the writer and then lets the input push audio into it;
 * the writer's update signal moves the clock and the level display. A take ends in stopTake, which
 * stops the input before the writer and leaves a finished file to play or save. Saving copies the
 * take, emits audioRecorded, picks a fresh take name and closes the dialog. Hiding the dialog ends
 * whatever runs and deletes the unsaved take.
 */
#include "audio/AudioRecordingPopup.h"

#include "audio/AudioInput.h"
#include "audio/AudioLevelsDisplay.h"
#include "audio/AudioWriterWAV.h"
#include "audio/MediaPlayerBackend.h"

#include <QAudioOutput>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QIcon resourceIcon(const QString& name, bool withDisabledImage = true) {
    QIcon icon;
    icon.addFile(QStringLiteral(":/Resources/%1.svg").arg(name), QSize(), QIcon::Normal);
    if (withDisabledImage)
        icon.addFile(QStringLiteral(":/Resources/%1_disabled.svg").arg(name), QSize(),
                     QIcon::Disabled);
    return icon;
}

QPushButton* iconButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setIcon(resourceIcon(icon));
    button->setIconSize(QSize(17, 17));
    button->setMaximumWidth(32);
    button->setToolTip(tip);
    return button;
}

void showIcon(QPushButton* button, const QString& icon) {
    button->setIcon(resourceIcon(icon));
}

// Splits milliseconds into minutes, seconds and the rest: 83456 gives 1 minute, 83 - 60 = 23
// seconds and 456, shown as 01:23.456. Minutes do not roll over into hours, so an hour reads
// 60:00.000.
QString durationText(qlonglong duration) {
    const qlonglong minutes = duration / 60000;
    const qlonglong seconds = duration / 1000 - minutes * 60;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(duration % 1000, 3, 10, QLatin1Char('0'));
}

QString failedToSaveText() {
    return AudioRecordingPopup::tr(
        "Failed to save WAV file:\nMake sure you have write permissions in folder.");
}

} // namespace

AudioRecordingPopup::AudioRecordingPopup(std::unique_ptr<AudioInput> input, QString takeFolder,
                                         QString recordingsFolder, QWidget* parent)
    : QDialog(parent)
    , m_input(std::move(input))
    , m_takeFolder(takeFolder.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                       : std::move(takeFolder))
    , m_recordingsFolder(recordingsFolder.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                   QStringLiteral("/Vexlora/Audio/Recordings")
                             : std::move(recordingsFolder)) {
    setWindowTitle(tr("Audio Recording"));
    setAccessibleName(tr("Audio Recording"));
    setAccessibleDescription(
        tr("Dialog for recording audio, reviewing it, and inserting it into the current frame."));
    buildControls();
    refreshInputDevices();
    // The handlers use m_writer, so it is made before their signals are connected. Filling the
    // lists before connecting also keeps the first selection from reaching onInputDeviceChanged.
    m_writer = std::make_unique<AudioWriterWAV>(m_input->format());
    connect(recordButton, &QPushButton::clicked, this, &AudioRecordingPopup::onRecordButtonPressed);
    connect(pauseRecordingButton, &QPushButton::clicked, this,
            &AudioRecordingPopup::onPauseRecordingButtonPressed);
    connect(playButton, &QPushButton::clicked, this, &AudioRecordingPopup::onPlayButtonPressed);
    connect(pausePlaybackButton, &QPushButton::clicked, this,
            &AudioRecordingPopup::onPausePlaybackButtonPressed);
    connect(saveButton, &QPushButton::clicked, this, &AudioRecordingPopup::onSaveButtonPressed);
    connect(refreshButton, &QPushButton::clicked, this,
            &AudioRecordingPopup::onRefreshButtonPressed);
    connect(m_writer.get(), &AudioWriterWAV::update, this,
            &AudioRecordingPopup::updateRecordDuration);
    connect(deviceList, &QComboBox::currentTextChanged, this,
            &AudioRecordingPopup::onInputDeviceChanged);
    connect(rateList, &QComboBox::currentTextChanged, this,
            &AudioRecordingPopup::onAudioSettingChanged);
    connect(formatList, &QComboBox::currentTextChanged, this,
            &AudioRecordingPopup::onAudioSettingChanged);
    prepareRecordingFile();
    resetControls();
}

// m_writer is destroyed before m_input, because members go in reverse order of declaration, so the
// input has to stop pushing into it first. The widgets stopTake touches still exist here; the base
// class deletes them later.
AudioRecordingPopup::~AudioRecordingPopup() {
    stopTake();
}

void AudioRecordingPopup::buildControls() {
    deviceList = new QComboBox(this);
    deviceList->setToolTip(tr("Audio input device to record"));
    rateList = new QComboBox(this);
    rateList->setToolTip(tr("Sample rate (44.1 kHz = CD)"));
    for (const int rate : {8000, 11025, 22050, 44100, 48000, 96000})
        rateList->addItem(tr("%1 Hz").arg(rate), rate);
    // Index 3 is 44100 Hz, the rate onInputDeviceChanged also falls back to when nothing is
    // selected.
    rateList->setCurrentIndex(3);
    refreshButton = new QPushButton(this);
    refreshButton->setIcon(resourceIcon(QStringLiteral("repeat_icon"), false));
    refreshButton->setIconSize(QSize(17, 17));
    refreshButton->setMaximumWidth(25);
    refreshButton->setToolTip(tr("Refresh list of connected audio input devices"));
    formatList = new QComboBox(this);
    formatList->setToolTip(tr("Channels and bits per sample"));
    // The item data is the number handed to selectDevice; it equals bits per sample plus channels,
    // so 16-bit stereo is 16 + 2 = 18.
    formatList->addItem(tr("Mono 8-Bits"), 9);
    formatList->addItem(tr("Stereo 8-Bits"), 10);
    formatList->addItem(tr("Mono 16-Bits"), 17);
    formatList->addItem(tr("Stereo 16-Bits"), 18);
    formatList->setCurrentIndex(2);
    levels = new AudioLevelsDisplay(this);
    recordButton = iconButton(QStringLiteral("record"), tr("Start or stop recording"), this);
    pauseRecordingButton =
        iconButton(QStringLiteral("pause"), tr("Pause or resume recording"), this);
    recordTime = new QLabel(QStringLiteral("00:00.000"), this);
    playButton = iconButton(QStringLiteral("play"), tr("Play or stop the current recording"), this);
    pausePlaybackButton = iconButton(QStringLiteral("pause"), tr("Pause or resume playback"), this);
    playTime = new QLabel(QStringLiteral("00:00.000"), this);
    saveButton = new QPushButton(tr("Save and Insert"), this);
    saveButton->setToolTip(tr("Save recording and add it to the current frame."));
    problem = new QLabel(this);
    problem->setWordWrap(true);

    auto* rateLabel = new QLabel(tr("Sample rate: "), this);
    auto* formatLabel = new QLabel(tr("Sample format: "), this);
    // The rate and format stay hidden: the device's own choice serves most
    // voices, and the lists still steer the format when shown.
    for (QWidget* hidden : {static_cast<QWidget*>(rateLabel), static_cast<QWidget*>(rateList),
                            static_cast<QWidget*>(refreshButton),
                            static_cast<QWidget*>(formatLabel), static_cast<QWidget*>(formatList)})
        hidden->hide();

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(3);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    grid->addWidget(new QLabel(tr("Device: "), this), 0, 0, 1, 2, right);
    grid->addWidget(deviceList, 0, 2, 1, 2, left);
    grid->addWidget(rateLabel, 1, 0, 1, 2, right);
    grid->addWidget(rateList, 1, 2, left);
    grid->addWidget(refreshButton, 1, 3, right);
    grid->addWidget(formatLabel, 2, 0, 1, 2, right);
    grid->addWidget(formatList, 2, 2, 1, 2, left);
    grid->addWidget(levels, 3, 0, 1, 4, Qt::AlignCenter);
    const auto buttonRow = [](QPushButton* first, QPushButton* second, QLabel* time) {
        auto* row = new QHBoxLayout;
        row->addWidget(first);
        row->addWidget(second);
        row->addWidget(time);
        row->addStretch();
        return row;
    };
    grid->addLayout(buttonRow(recordButton, pauseRecordingButton, recordTime), 5, 0, 1, 4,
                    Qt::AlignCenter);
    grid->addLayout(buttonRow(playButton, pausePlaybackButton, playTime), 6, 0, 1, 4,
                    Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral(" "), this), 7, 0, 1, 4, Qt::AlignCenter);
    grid->addWidget(saveButton, 8, 0, 1, 4, Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(3);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addLayout(grid);
    layout->addWidget(problem);
}

// Clearing and filling the list emits currentTextChanged for passing selections, so m_refreshing
// silences onInputDeviceChanged until the list is settled. If the default device is not among the
// names, findText gives -1 and the first entry stays selected.
void AudioRecordingPopup::refreshInputDevices() {
    m_refreshing = true;
    deviceList->clear();
    deviceList->addItems(m_input->deviceDescriptions());
    const int index = deviceList->findText(m_input->defaultDeviceDescription(),
                                           Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        deviceList->setCurrentIndex(index);
    m_refreshing = false;
}

void AudioRecordingPopup::onRefreshButtonPressed() {
    refreshInputDevices();
}

void AudioRecordingPopup::onInputDeviceChanged() {
    if (m_refreshing)
        return;
    m_input->selectDevice(deviceList->currentText(),
                          rateList->currentIndex() < 0 ? 44100 : rateList->currentData().toInt(),
                          formatList->currentIndex() < 0 ? 17 : formatList->currentData().toInt());
    // The format is read back from the input rather than built from the lists, so the writer
    // follows what the input reports. setFormat also zeroes the writer's counters, so this must
    // not run during a take; onRecordButtonPressed disables the lists until it ends.
    m_writer->setFormat(m_input->format());
}

void AudioRecordingPopup::onAudioSettingChanged() {
    onInputDeviceChanged();
}

QString AudioRecordingPopup::freeTakeName() const {
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("recordedAudio%1.wav").arg(n);
        if (!QFileInfo::exists(m_takeFolder + QLatin1Char('/') + name) &&
            !QFileInfo::exists(m_recordingsFolder + QLatin1Char('/') + name))
            return name;
    }
}

// Only chooses the path; the file appears when the writer starts. Retakes overwrite this same path
// until a save asks for the next one.
void AudioRecordingPopup::prepareRecordingFile() {
    QDir().mkpath(m_takeFolder);
    QDir().mkpath(m_recordingsFolder);
    m_takePath = m_takeFolder + QLatin1Char('/') + freeTakeName();
}

void AudioRecordingPopup::setInputChoiceEnabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(deviceList), static_cast<QWidget*>(rateList),
          static_cast<QWidget*>(refreshButton), static_cast<QWidget*>(formatList)})
        control->setEnabled(enabled);
}

// Touches the widgets only, not m_recording or the player, so it does not end a take or playback
// by itself.
void AudioRecordingPopup::resetControls() {
    saveButton->setEnabled(false);
    playButton->setEnabled(false);
    recordButton->setEnabled(true);
    showIcon(recordButton, QStringLiteral("record"));
    showIcon(playButton, QStringLiteral("play"));
    showIcon(pausePlaybackButton, QStringLiteral("pause"));
    showIcon(pauseRecordingButton, QStringLiteral("pause"));
    pausePlaybackButton->setEnabled(false);
    pauseRecordingButton->setEnabled(false);
    setInputChoiceEnabled(true);
    recordTime->setText(QStringLiteral("00:00.000"));
    playTime->setText(QStringLiteral("00:00.000"));
    levels->reset();
}

void AudioRecordingPopup::showEvent(QShowEvent* event) {
    resetControls();
    QDialog::showEvent(event);
}

// The take is closed and the player's source cleared before the file is removed, because some
// systems refuse to delete an open file. After a save, accept also leads here, but m_takePath
// already names the next take and the saved copy is untouched.
void AudioRecordingPopup::hideEvent(QHideEvent* event) {
    stopTake();
    stopPlayback();
    if (m_player)
        m_player->setSource(QUrl());
    QFile::remove(m_takePath);
    QDialog::hideEvent(event);
}

// Shared by the record button, saving, hiding and destruction, so it may be called with nothing
// running. It then reports how the last take ended, and gives true if there has been none;
// onSaveButtonPressed therefore also checks that the file exists.
bool AudioRecordingPopup::stopTake() {
    if (!m_recording)
        return !m_takeFailed;
    // The input stops first so that no audio arrives once the writer is closed.
    m_input->stop();
    m_recording = false;
    m_recordingPaused = false;
    showIcon(recordButton, QStringLiteral("record"));
    showIcon(pauseRecordingButton, QStringLiteral("pause"));
    pauseRecordingButton->setEnabled(false);
    setInputChoiceEnabled(true);
    levels->reset();
    // The writer is finished before anything reads the take, so its header
    // is in place.
    if (!m_writer->stop()) {
        // A take that could not be written is no take: nothing to play or save.
        m_takeFailed = true;
        QFile::remove(m_takePath);
        problem->setText(failedToSaveText());
        saveButton->setEnabled(false);
        playButton->setEnabled(false);
        return false;
    }
    saveButton->setEnabled(true);
    playButton->setEnabled(true);
    return true;
}

// The same button ends a running take. Starting goes in a fixed order: release and delete the old
// file, set the format, open the writer, then start the input. m_recording turns true only after
// the writer and the input have both started.
void AudioRecordingPopup::onRecordButtonPressed() {
    if (m_recording) {
        stopTake();
        return;
    }
    problem->clear();
    m_takeFailed = false;
    // The player lets go of the previous take before it is written over.
    if (m_player && !m_player->source().isEmpty()) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    QFile::remove(m_takePath);
    m_writer->setFormat(m_input->format());
    if (!m_writer->start(m_takePath, false)) {
        problem->setText(failedToSaveText());
        return;
    }
    // The input may write as soon as it starts, so the writer is already open; if the input fails,
    // the writer is stopped again to close the file.
    if (!m_input->start(m_writer.get())) {
        m_writer->stop();
        problem->setText(tr("No audio input device is available."));
        return;
    }
    m_recording = true;
    showIcon(recordButton, QStringLiteral("stop"));
    pauseRecordingButton->setEnabled(true);
    playButton->setEnabled(false);
    pausePlaybackButton->setEnabled(false);
    setInputChoiceEnabled(false);
    // A take can be kept while it runs; saving finishes it first.
    saveButton->setEnabled(true);
    recordTime->setText(QStringLiteral("00:00.000"));
}

// Pausing keeps the writer open, so resumed audio continues in the same file. The clock counts
// bytes received, not elapsed time, and stands still while the input sends nothing.
void AudioRecordingPopup::onPauseRecordingButtonPressed() {
    if (!m_recording)
        return;
    m_recordingPaused = !m_recordingPaused;
    if (m_recordingPaused)
        m_input->suspend();
    else
        m_input->resume();
    showIcon(pauseRecordingButton,
             m_recordingPaused ? QStringLiteral("record") : QStringLiteral("pause"));
}

// A failed attempt leaves m_player null, so the next press on Play asks again, though availability
// is decided once per process. The signals are connected once, because later calls return early.
bool AudioRecordingPopup::ensurePlayer() {
    if (m_player)
        return true;
    // Made on first playback: a dialog opened only to record needs none.
    m_player = createMediaPlayer(this);
    if (!m_player)
        return false;
    m_audioOutput = new QAudioOutput(this);
    m_audioOutput->setVolume(1.0f);
    m_player->setAudioOutput(m_audioOutput);
    connect(m_player, &QMediaPlayer::positionChanged, this,
            &AudioRecordingPopup::updatePlaybackDuration);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            &AudioRecordingPopup::onMediaStateChanged);
    return true;
}

void AudioRecordingPopup::stopPlayback() {
    if (m_player && m_player->playbackState() != QMediaPlayer::StoppedState)
        m_player->stop();
}

// Acts as Stop while playing or paused. The record and save buttons come back through
// onMediaStateChanged, which the stop triggers.
void AudioRecordingPopup::onPlayButtonPressed() {
    if (m_player && m_player->playbackState() != QMediaPlayer::StoppedState) {
        m_player->stop();
        showIcon(playButton, QStringLiteral("play"));
        showIcon(pausePlaybackButton, QStringLiteral("pause"));
        pausePlaybackButton->setEnabled(false);
        setInputChoiceEnabled(true);
        return;
    }
    if (!ensurePlayer()) {
        problem->setText(tr("Sound cannot be played on this machine."));
        return;
    }
    m_player->setSource(QUrl::fromLocalFile(m_takePath));
    showIcon(playButton, QStringLiteral("stop"));
    // A new recording would delete the file being played, so recording and saving wait until
    // playback stops.
    recordButton->setEnabled(false);
    saveButton->setEnabled(false);
    pausePlaybackButton->setEnabled(true);
    setInputChoiceEnabled(false);
    m_player->play();
}

void AudioRecordingPopup::onPausePlaybackButtonPressed() {
    if (!m_player || m_player->playbackState() == QMediaPlayer::StoppedState)
        return;
    if (m_player->playbackState() == QMediaPlayer::PausedState) {
        m_player->play();
        showIcon(pausePlaybackButton, QStringLiteral("pause"));
    } else {
        m_player->pause();
        showIcon(pausePlaybackButton, QStringLiteral("play"));
    }
}

// Reached both at the natural end of the take and after a stop, so the buttons recover the same
// way in each case. Playing and paused are ignored, as the button handlers set those icons
// themselves.
void AudioRecordingPopup::onMediaStateChanged(QMediaPlayer::PlaybackState state) {
    if (state != QMediaPlayer::StoppedState)
        return;
    levels->reset();
    showIcon(playButton, QStringLiteral("play"));
    showIcon(pausePlaybackButton, QStringLiteral("pause"));
    pausePlaybackButton->setEnabled(false);
    recordButton->setEnabled(true);
    setInputChoiceEnabled(true);
    saveButton->setEnabled(true);
}

void AudioRecordingPopup::onSaveButtonPressed() {
    const bool taken = stopTake();
    stopPlayback();
    if (!taken || !QFileInfo::exists(m_takePath))
        return;
    QDir().mkpath(m_recordingsFolder);
    if (!QFileInfo(m_recordingsFolder).isDir())
        return;
    // Another running copy may have saved a take of this name meanwhile:
    // the user's recordings are never written over.
    QString saved = m_recordingsFolder + QLatin1Char('/') + QFileInfo(m_takePath).fileName();
    // The take itself still occupies its name in the take folder, so a clash on recordedAudio3.wav
    // moves on to a different number, such as recordedAudio4.wav.
    if (QFileInfo::exists(saved))
        saved = m_recordingsFolder + QLatin1Char('/') + freeTakeName();
    // QFile::copy refuses to replace an existing file, so a name taken since the check fails here.
    // The take is kept, and Save can be pressed again.
    if (!QFile::copy(m_takePath, saved)) {
        problem->setText(tr("The recording could not be copied to %1.").arg(m_recordingsFolder));
        return;
    }
    QFile::remove(m_takePath);
    emit audioRecorded(saved);
    // accept hides the dialog and hideEvent removes m_takePath, so by then it names a take not yet
    // recorded. The saved file holds its number, so the next one differs.
    prepareRecordingFile();
    resetControls();
    accept();
}

// Runs for each chunk the writer stores; the levels are updated before the signal, so time and
// levels describe the same chunk.
void AudioRecordingPopup::updateRecordDuration(qlonglong duration) {
    recordTime->setText(durationText(duration));
    levels->setLevels(m_writer->level(), m_writer->peakLevel());
}

void AudioRecordingPopup::updatePlaybackDuration(qlonglong duration) {
    playTime->setText(durationText(duration));
}
