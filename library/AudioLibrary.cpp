/*
 * Shows sounds as rows grouped by category, previews them and sends the path of the chosen one out
 * through useSound. Rows report presses with their path, and the library answers them with one
 * shared media player; its playStopped goes back to the rows that newItem connected. Use and Load
 * pass through usableSound, which decodes what the WAV reader does not take, while imports and
 * drops pass through importSound, which puts a file into the user root and adds a row. Player and
 * recorder are made on first use, so code touching them must allow for null.
 */
#include "library/AudioLibrary.h"

#include "audio/AudioInput.h"
#include "audio/AudioRecordingPopup.h"
#include "audio/MediaPlayerBackend.h"
#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackReaderWav.h"
#include "core/CacheFolder.h"
#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "devices/AudioDecoder.h"
#include "geometry/AppRelativePath.h"
#include "sound/SoundService.h"
#include "tools/DialogAccessibility.h"

#include <QAudioOutput>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Names the same two suffixes that isSoundPath accepts; a format added to one must be added to the
// other, or Load drops the chosen file silently.
const QString soundFilter = QStringLiteral("Sound Files(*.wav *.mp3)");

// QFileInfo::suffix() is the text after the last dot and case does not count, so "rain.take2.WAV"
// matches "wav".
bool hasSuffix(const QString& path, const char* suffix) {
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// Judges by name alone and opens no file. Load and drag and drop both depend on it, and the
// content is tested only later, when the sound is read or decoded.
bool isSoundPath(const QString& path) {
    return hasSuffix(path, "wav") || hasSuffix(path, "mp3");
}

QString defaultUserRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Vexlora/Audio");
}

// The parent owns the button, so callers keep a plain pointer and do not delete it.
QPushButton* makeIconButton(QWidget* parent, const char* icon, const QString& tip,
                            const QString& name) {
    auto* button = new QPushButton(parent);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(18, 18));
    button->setMaximumSize(22, 22);
    button->setToolTip(tip);
    button->setAccessibleName(name);
    return button;
}

} // namespace

// ---- AudioIconButton / AudioItem --------------------------------------------------------------

AudioIconButton::AudioIconButton(QWidget* parent)
    : QPushButton(parent) {}

// The base handler is not called. The event belongs to the caller and lives only during this call,
// so a slot must be connected directly, not queued.
void AudioIconButton::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuClicked(event);
}

AudioItem::AudioItem(QWidget* parent)
    : CategoryItem(parent) {
    // The texts set here are placeholders until setName gives the row its real label and
    // accessible names.
    m_nameLabel = new QLabel(tr("Name"), this);
    m_nameLabel->setContentsMargins(0, 0, 0, 0);
    m_playButton = new AudioIconButton(this);
    m_playButton->setIcon(QIcon(QStringLiteral(":/Resources/play.svg")));
    m_playButton->setIconSize(QSize(18, 18));
    m_playButton->setMaximumSize(22, 22);
    m_playButton->setContentsMargins(2, 2, 2, 2);
    m_playButton->setToolTip(tr("Play Sound"));
    m_playButton->setAccessibleName(tr("Play sound"));
    m_useButton = makeIconButton(this, ":/Resources/checkmark.svg", tr("Use This Sound."),
                                 tr("Use this sound"));
    m_stopButton = makeIconButton(this, ":/Resources/stop.svg", tr("Stop"), tr("Stop sound"));
    // Play and stop take turns in the same place of the row: a new row is idle, so stop starts
    // hidden, and playStopped brings back this state.
    m_stopButton->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft);
    layout->setSpacing(4);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_playButton);
    layout->addWidget(m_stopButton);
    layout->addWidget(m_useButton);
    layout->addWidget(m_nameLabel);
    layout->addStretch();
    setContentsMargins(0, 0, 0, 0);
    // The buttons act on pressed, so the sound starts or stops when the mouse button goes down and
    // not when it is released.
    connect(m_playButton, &QPushButton::pressed, this, &AudioItem::onPlay);
    connect(m_stopButton, &QPushButton::pressed, this, &AudioItem::onStop);
    connect(m_useButton, &QPushButton::pressed, this, &AudioItem::onUse);
}

void AudioItem::onPlay() {
    // The signal goes out before the buttons are swapped. Unloading the previous sound can make
    // the library broadcast playStopped to the rows, this one included, and that would undo a swap
    // made earlier.
    emit playPressed(path());
    m_stopButton->show();
    m_playButton->hide();
}

void AudioItem::onStop() {
    emit stopPressed(path());
    // The row resets itself here without relying on a listener. When the library then broadcasts
    // playStopped, the same reset runs again and changes nothing.
    playStopped();
}

void AudioItem::onUse() {
    emit usePressed(path());
}

// The name also goes into the accessible names, so a screen reader can tell the play button of one
// row from that of the next. It may be called again later, as importSound does after newItem.
void AudioItem::setName(const QString& name) {
    CategoryItem::setName(name);
    m_nameLabel->setText(name);
    m_playButton->setAccessibleName(tr("Play %1").arg(name));
    m_stopButton->setAccessibleName(tr("Stop %1").arg(name));
    m_useButton->setAccessibleName(tr("Use %1").arg(name));
}

// Works from either state, which matters because the library's broadcast also reaches rows that
// were not playing.
void AudioItem::playStopped() {
    m_playButton->show();
    m_stopButton->hide();
}

void AudioItem::mouseReleaseEvent(QMouseEvent* event) {
    // A row is chosen only with its use button.
    event->ignore();
}

// ---- AudioLibrary ---------------------------------------------------------------------------

AudioLibrary::AudioLibrary(InputFactory input, QWidget* parent, QString userRoot,
                           QString includedRoot)
    : CategoryLibrary(
          [&] {
              // The base class needs its setup before this constructor's body runs, so a lambda
              // called on the spot fills it in. It reads the root parameters by reference, which
              // is fine because it is not kept.
              CategoryLibrarySetup setup;
              setup.userRoot = userRoot.isEmpty() ? defaultUserRoot() : userRoot;
              setup.includedRoot =
                  includedRoot.isEmpty() ? appRelativePath(QStringLiteral("Sounds")) : includedRoot;
              // Only WAV files are looked for, which is enough because importSound turns an MP3
              // into a WAV before its row is made.
              setup.fileFilters = {QStringLiteral("*.wav")};
              setup.listSuffixes = {QStringLiteral("wav")};
              setup.columns = 1;
              setup.notEmptyMessage = tr("Only empty categories can be deleted.\nTo delete the "
                                         "category, move the sounds to another category.");
              setup.thumbsFolders = false;
              setup.rowSpacing = 6;
              setup.searchWidth = 180;
              setup.selectShownCategory = true;
              setup.followMovedItem = true;
              setup.keepLastSuffix = true;
              return setup;
          }(),
          parent)
    , m_input(std::move(input)) {
    setWindowTitle(tr("Audio Library"));
    setFixedSize(690, 420);
    buildFrame(tr("Audio"), tr("Audio search"), tr("Audio categories"), tr("Show Audio Folder"));
    m_recordButton =
        makeIconButton(this, ":/Resources/record.svg", tr("Record audio"), tr("Record audio"));
    m_recordButton->setFixedSize(24, 24);
    m_importButton = new QPushButton(tr("Import"), this);
    m_importButton->setToolTip(tr("Add more sounds to the audio library."));
    m_loadButton = new QPushButton(tr("Load"), this);
    m_loadButton->setToolTip(tr("Load an audio file directly into the frame."));
    topRow()->addWidget(m_recordButton);
    topRow()->addWidget(m_importButton);
    topRow()->addWidget(m_loadButton);

    connect(m_importButton, &QPushButton::pressed, this, &AudioLibrary::importButtonPressed);
    connect(m_recordButton, &QPushButton::pressed, this, &AudioLibrary::openAudioRecorder);
    connect(m_loadButton, &QPushButton::pressed, this, &AudioLibrary::importOnceButtonPressed);
    // A null runner installs the real dialog. Without these two calls m_chooseFile and
    // m_runRecorder would be empty, and calling an empty std::function throws.
    setFileRunner(nullptr);
    setRecorderRunner(nullptr);
    applyDialogAccessibility(
        this, tr("Audio Library"),
        tr("Dialog for browsing, importing, loading, recording, and organizing audio assets."));
    // The scan is started from this body because a virtual call made in the base constructor would
    // not yet reach overrides such as makeItem.
    scanLibrary();
}

AudioLibrary::~AudioLibrary() = default;

// An empty runner brings back the file dialog, so m_chooseFile can be called without a check. A
// runner returns an empty string for a cancelled choice.
void AudioLibrary::setFileRunner(FileRunner runner) {
    m_chooseFile =
        runner
            ? std::move(runner)
            : FileRunner([](const QString& caption, const QString& folder, const QString& filter) {
                  return QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
              });
}

// The default uses exec(), which returns only once the recorder is closed; openAudioRecorder
// therefore waits in this call while a take is made.
void AudioLibrary::setRecorderRunner(RecorderRunner runner) {
    m_runRecorder = runner ? std::move(runner)
                           : RecorderRunner([](AudioRecordingPopup& recorder) { recorder.exec(); });
}

// Makes a hidden row and wires it both ways: its presses go to the library, and the library's
// playStopped goes to it. A row made elsewhere without these connections would neither play nor
// reset. The label is the name up to the first dot, so "rain.take2.wav" shows as "rain".
AudioItem* AudioLibrary::newItem(const QString& path) {
    auto* item = new AudioItem(itemHost());
    item->hide();
    item->setName(QFileInfo(path).baseName());
    item->setPath(path);
    connect(item, &AudioItem::playPressed, this, &AudioLibrary::onPlayPressed);
    connect(item, &AudioItem::stopPressed, this, &AudioLibrary::onStopPressed);
    connect(item, &AudioItem::usePressed, this, &AudioLibrary::onAddPressed);
    connect(this, &AudioLibrary::playStopped, item, &AudioItem::playStopped);
    return item;
}

CategoryItem* AudioLibrary::makeItem(const QString& path) {
    return newItem(path);
}

void AudioLibrary::releaseItemFile(const QString&) {
    // Clearing the source makes the player let go of its file, since on some systems an open file
    // cannot be moved or deleted. The path is not compared, so a preview of another row ends as
    // well.
    if (m_player)
        m_player->setSource(QUrl());
}

bool AudioLibrary::ensurePlayer() {
    // Made at the first preview, so a dialog that only lists costs no media
    // backend; none on a machine without one.
    if (!m_player) {
        // After a failure m_player stays null, so the next press on play tries again.
        m_player = createMediaPlayer(this);
        if (!m_player)
            return false;
        // In Qt 6 a media player is silent until it is given an audio output. Both objects are
        // children of the dialog and are deleted with it.
        m_audioOutput = new QAudioOutput(this);
        m_player->setAudioOutput(m_audioOutput);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, &AudioLibrary::playingChanged);
    }
    return true;
}

QString AudioLibrary::usableSound(const QString& path) {
    // A WAV our reader takes is used as it is; an MP3, or a WAV in a form it
    // does not read, is decoded into the library first. Its headers tell:
    // the sound is read once, where it is added.
    if (hasSuffix(path, "wav") && TSoundTrackReaderWav(path).shape())
        return path;
    const QString wav = convertToLibraryWav(path);
    // A decode can report success and still leave a WAV without sound data, so the result is
    // checked before its path is handed on. Callers need to test only for an empty string.
    return !wav.isEmpty() && isNonEmptyWav(wav) ? wav : QString();
}

void AudioLibrary::onPlayPressed(const QString& path) {
    // Other sounds of the program are silenced first, so that the preview is heard alone.
    Hub::instance()->sound().stopAllSounds();
    if (!ensurePlayer()) {
        tell(tr("Sound previews need Qt Multimedia's media backend, which is missing."));
        emit playStopped();
        return;
    }
    // The source is cleared first so that playing the same path twice counts as a change and the
    // file is opened afresh. If a sound was still playing, this also stops it, and playingChanged
    // resets the rows.
    m_player->setSource(QUrl());
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}

void AudioLibrary::onStopPressed(const QString&) {
    stopPreview();
    // Stopping a playing sound already leads here through playingChanged, but a player that is
    // missing or already stopped reports no change, so the rows are told explicitly.
    emit playStopped();
}

// Covers a sound that ends by itself as well as one that is stopped. Other states leave the
// buttons as they are.
void AudioLibrary::playingChanged(QMediaPlayer::PlaybackState state) {
    if (state == QMediaPlayer::StoppedState)
        emit playStopped();
}

// Only halts playback and keeps the source loaded; releaseItemFile is what frees the file. Does
// nothing before the first preview.
void AudioLibrary::stopPreview() {
    if (m_player)
        m_player->stop();
}

void AudioLibrary::onAddPressed(const QString& path) {
    const QString wav = usableSound(path);
    if (wav.isEmpty()) {
        tell(tr("The sound could not be read."));
        return;
    }
    // The path is announced before the dialog closes. After a failure above, the dialog stays open
    // so that another sound can be chosen.
    emit useSound(wav);
    accept();
}

// Uses one file without adding a row. A WAV that the reader takes stays where it is and only its
// path goes out; any other sound is first decoded into the user root.
void AudioLibrary::importOnceButtonPressed() {
    const QString file = m_chooseFile(QStringLiteral("Add Sound"), browseFolder(), soundFilter);
    if (file.isEmpty())
        return;
    // The folder is remembered even if the file is turned down below, so the next dialog opens
    // where the user last looked.
    Hub::instance()->toolSettings().updateBrowseFolder(QFileInfo(file).absolutePath());
    if (!isSoundPath(file))
        return;
    const QString wav = usableSound(file);
    if (wav.isEmpty()) {
        tell(tr("The sound could not be read."));
        return;
    }
    emit useSound(wav);
    accept();
}

void AudioLibrary::importButtonPressed() {
    const QStringList files = chooseFiles(QStringLiteral("Add Sounds"), soundFilter);
    if (files.isEmpty())
        return;
    // Files are handled one by one and the result is not needed here: one that is refused does not
    // keep the rest from being imported.
    for (const QString& file : files)
        importSound(file, QStringLiteral("Uncategorized"), false);
    Hub::instance()->toolSettings().updateBrowseFolder(QFileInfo(files.first()).absolutePath());
    showAll();
}

// The target is a free name in the user root, so an existing sound is not overwritten. For
// "rain.mp3" the base name passed on is "rain" with the suffix "wav".
QString AudioLibrary::convertToLibraryWav(const QString& path) {
    const QString folder = userRoot();
    QDir().mkpath(folder);
    if (!QFileInfo::exists(path))
        return {};
    // Filled by freeNameInFolder but not used here; only the returned path matters.
    QString name;
    const QString wav =
        freeNameInFolder(folder, QFileInfo(path).baseName(), QStringLiteral("wav"), name);
    return decodeAudioToWav(path, wav) ? wav : QString();
}

// Finds the file the row will point to, then adds the row. With registerOnly that is the given
// path itself; an MP3 becomes a new WAV; anything else is copied under its own name. The file goes
// directly into the root whatever the category, which is recorded on the row.
bool AudioLibrary::importSound(const QString& path, const QString& category, bool registerOnly) {
    const QString root = userRoot();
    QDir().mkpath(root);
    // Sounds already in the library are not imported again.
    if (!registerOnly && isInsideFolder(path, root))
        return false;
    const QString destination = root + QLatin1Char('/') + QFileInfo(path).fileName();
    QString itemPath;
    if (registerOnly) {
        itemPath = path;
    } else if (hasSuffix(path, "mp3")) {
        const QString wav =
            root + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".wav");
        // A header-only leftover of an earlier failed conversion is replaced.
        if (QFileInfo::exists(wav) && !isNonEmptyWav(wav))
            QFile::remove(wav);
        // Whatever is still here after the clean-up above holds real sound, so the import is
        // refused and the file kept. Importing "rain.mp3" thus stops when the root already has a
        // usable "rain.wav".
        if (QFileInfo::exists(wav)) {
            tell(QStringLiteral("The destination folder already has a file called ") +
                 QFileInfo(destination).baseName() + QLatin1Char('.'));
            return false;
        }
        itemPath = convertToLibraryWav(path);
        if (itemPath.isEmpty() || !isNonEmptyWav(itemPath))
            return false;
    } else {
        if (QFileInfo::exists(destination)) {
            tell(QStringLiteral("The destination folder already has a file called ") +
                 QFileInfo(destination).fileName() + QLatin1Char('.'));
            return false;
        }
        // QFile::copy does not overwrite, so the check above is there to give the user a reason
        // rather than to protect the file.
        if (!QFile::copy(path, destination))
            return false;
        itemPath = destination;
    }
    AudioItem* item = newItem(itemPath);
    // newItem named the row after the file in the library, which may have received a different
    // free name, so the label is set again from the source file.
    item->setName(QFileInfo(path).baseName());
    item->category = category;
    if (addCategoryEntry(category))
        setCurrentCategory(category);
    // Added last, when name, path and category are all set, so the list receives a complete row.
    addItem(item);
    return true;
}

// One recorder is made at the first use and reused afterwards. m_input is called only then, so
// replacing the factory later has no effect on it.
void AudioLibrary::openAudioRecorder() {
    if (!m_recorder) {
        // A take waits in this run's cache folder, which no other copy clears.
        m_recorder = new AudioRecordingPopup(m_input(), runCacheFolder(),
                                             userRoot() + QStringLiteral("/Recordings"), this);
        connect(m_recorder, &AudioRecordingPopup::audioRecorded, this, &AudioLibrary::addRecording);
    }
    m_runRecorder(*m_recorder);
}

void AudioLibrary::addRecording(const QString& path) {
    if (!QFileInfo::exists(path))
        return;
    // A take is registered where the recorder saved it, with no copy, and listed before it is
    // handed on.
    importSound(path, QStringLiteral("Recordings"), true);
    emit useSound(path);
    // As a public slot this can be called with no recorder made. Where there is one, it is closed
    // before the library that is its parent.
    if (m_recorder)
        m_recorder->accept();
    accept();
}

bool AudioLibrary::takesDroppedFile(const QString& path) const {
    return isSoundPath(path);
}

void AudioLibrary::importDroppedFile(const QString& path) {
    // Dropped files are copied or converted just like those from the Import button, with the same
    // refusals for duplicates.
    importSound(path, QStringLiteral("Uncategorized"), false);
}
