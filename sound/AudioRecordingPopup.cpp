/*
 * Runs one take at a time: the audio input pushes raw samples into the WAV writer, which reports
 * the running length back to the time label. A path for the take is picked in advance, the record
 * button starts and stops it, and saving copies the finished file and picks a path for the next
 * one. m_recording tells whether a take is running; it is cleared in stopTake, which the button,
 * saving and the destructor share.
 */
#include "sound/AudioRecordingPopup.h"

#include "sound/AudioInput.h"
#include "sound/AudioWriterWAV.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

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
    // The input must not be null, as its format is needed to build the writer.
    m_writer = std::make_unique<AudioWriterWAV>(m_input->format());
    recordButton = new QPushButton(tr("Record"), this);
    recordButton->setToolTip(tr("Start or stop recording"));
    recordTime = new QLabel(QStringLiteral("00:00.000"), this);
    saveButton = new QPushButton(tr("Save and Insert"), this);
    saveButton->setToolTip(tr("Save recording and add it to the current frame."));
    saveButton->setEnabled(false);
    problem = new QLabel(this);
    problem->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(3);
    layout->setContentsMargins(3, 3, 3, 3);
    auto* row = new QHBoxLayout;
    row->addWidget(recordButton);
    row->addWidget(recordTime);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(saveButton, 0, Qt::AlignCenter);
    layout->addWidget(problem);
    connect(recordButton, &QPushButton::clicked, this, &AudioRecordingPopup::onRecordButtonPressed);
    connect(saveButton, &QPushButton::clicked, this, &AudioRecordingPopup::onSaveButtonPressed);
    connect(m_writer.get(), &AudioWriterWAV::update, this,
            &AudioRecordingPopup::updateRecordDuration);
    prepareRecordingFile();
}

AudioRecordingPopup::~AudioRecordingPopup() {
    // The writer is destroyed before the input, so the input must have stopped pushing into it by
    // then.
    stopTake();
}

void AudioRecordingPopup::prepareRecordingFile() {
    QDir().mkpath(m_takeFolder);
    QDir().mkpath(m_recordingsFolder);
    // The name has to be free in both folders because a save keeps it: with recordedAudio1.wav
    // among the recordings and recordedAudio2.wav in the take folder, the next take is
    // recordedAudio3.wav.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("recordedAudio%1.wav").arg(n);
        if (!QFileInfo::exists(m_takeFolder + QLatin1Char('/') + name) &&
            !QFileInfo::exists(m_recordingsFolder + QLatin1Char('/') + name)) {
            m_takePath = m_takeFolder + QLatin1Char('/') + name;
            return;
        }
    }
}

void AudioRecordingPopup::stopTake() {
    if (!m_recording)
        return;
    // The input stops first, so that it feeds no more audio to a writer that is finishing its
    // file.
    m_input->stop();
    m_recording = false;
    recordButton->setText(tr("Record"));
    // The writer is finished before anything reads the take, so its header
    // is in place.
    if (!m_writer->stop())
        problem->setText(tr("Failed to save WAV file:\nMake sure you have write permissions in "
                            "folder."));
    else
        saveButton->setEnabled(true);
}

void AudioRecordingPopup::onRecordButtonPressed() {
    if (m_recording) {
        stopTake();
        return;
    }
    problem->clear();
    // Recording again without saving reuses the same path, so the earlier take is discarded here.
    QFile::remove(m_takePath);
    m_writer->setFormat(m_input->format());
    if (!m_writer->start(m_takePath, false)) {
        problem->setText(
            tr("Failed to save WAV file:\nMake sure you have write permissions in folder."));
        return;
    }
    // The writer is opened before the input starts pushing into it. If the input fails, the writer
    // is closed again and m_recording stays false.
    if (!m_input->start(m_writer.get())) {
        m_writer->stop();
        problem->setText(tr("No audio input device is available."));
        return;
    }
    m_recording = true;
    recordButton->setText(tr("Stop"));
    // A take can be kept while it runs; saving finishes it first.
    saveButton->setEnabled(true);
    recordTime->setText(QStringLiteral("00:00.000"));
}

void AudioRecordingPopup::onSaveButtonPressed() {
    stopTake();
    const QString saved = m_recordingsFolder + QLatin1Char('/') + QFileInfo(m_takePath).fileName();
    // QFile::copy does not overwrite, so a file that has appeared under this name since the path
    // was picked is removed first.
    QFile::remove(saved);
    // After a failed copy the take and its path are kept, so the save can be tried again.
    if (!QFile::copy(m_takePath, saved)) {
        problem->setText(tr("The recording could not be copied to %1.").arg(m_recordingsFolder));
        return;
    }
    QFile::remove(m_takePath);
    emit audioRecorded(saved);
    prepareRecordingFile();
    saveButton->setEnabled(false);
    accept();
}

void AudioRecordingPopup::updateRecordDuration(qlonglong duration) {
    // The duration is in milliseconds: 83456 gives 1 minute, 83 - 60 = 23 seconds and a rest of
    // 456, shown as 01:23.456.
    const qlonglong minutes = duration / 60000;
    const qlonglong seconds = duration / 1000 - minutes * 60;
    recordTime->setText(QStringLiteral("%1:%2.%3")
                            .arg(minutes, 2, 10, QLatin1Char('0'))
                            .arg(seconds, 2, 10, QLatin1Char('0'))
                            .arg(duration % 1000, 3, 10, QLatin1Char('0')));
}
