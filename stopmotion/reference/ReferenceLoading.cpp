// Loading a reference: the file choice, image sequences, GIF frames and
// video frames extracted with ffmpeg into folders the window owns.
#include "stopmotion/reference/ReferenceWindow.h"

#include "core/CacheFolder.h"
#include "core/Hub.h"
#include "core/RunFolders.h"
#include "core/ToolSettingsService.h"
#include "devices/GifFrames.h"
#include "io/ImageSequence.h"
#include "io/MediaTools.h"
#include "io/StartFolders.h"
#include "widgets/VideoImportRangeDialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

// An empty function means the real file dialog is used. The two holders below work the same way
// for messages and for the video range question.
ReferenceWindow::MediaChooser& mediaChooser() {
    static ReferenceWindow::MediaChooser chooser;
    return chooser;
}

ReferenceWindow::NoticeRunner& noticeRunner() {
    static ReferenceWindow::NoticeRunner runner;
    return runner;
}

VideoRangeRunner& rangeRunner() {
    static VideoRangeRunner runner;
    return runner;
}

void notify(QWidget* parent, const QString& text, bool warning = false) {
    // A set runner takes the place of the message box and gets only the text, not the warning
    // flag.
    if (noticeRunner())
        return noticeRunner()(parent, text);
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information,
                    ReferenceWindow::tr("Load Reference"), text, QMessageBox::Ok, parent);
    box.exec();
}

// Goes by the file name alone, in either case; the content is not looked at.
bool isVideoSuffix(const QString& suffix) {
    static const QStringList videos{
        QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("avi"),
        QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("wmv")};
    return videos.contains(suffix.toLower());
}

// 7 becomes "0007", while 12345 stays as it is, because padding does not cut longer numbers.
QString frameNumber(int n) {
    return QString::number(n).rightJustified(4, QLatin1Char('0'));
}

} // namespace

// Empty when there is no cache folder. Callers that build paths from it must check first, or they
// would end up with a path at the file system root.
QString referenceCacheRoot() {
    const QString cache = applicationCacheFolder();
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/zelk_reference");
}

void removeEndedReferenceFolders() {
    // Another running copy's players still show theirs.
    removeEndedRunFolders(referenceCacheRoot());
}

void removeThisRunsReferenceFolder() {
    removeThisRunsFolder(referenceCacheRoot());
}

// Returns the absolute path of a new, empty folder, or an empty string on failure. The caller has
// to delete the folder or hand it to adoptFrames.
QString makeReferenceTempFolder(const QString& baseName) {
    QString root = referenceCacheRoot();
    if (root.isEmpty()) {
        // On a first run the program's cache folder may not exist yet.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        root = referenceCacheRoot();
    }
    if (root.isEmpty())
        return {};
    // Each run keeps its frames in a folder of its own, claimed before it is made.
    root += QLatin1Char('/') + thisRunName();
    if (!claimRunFolder(root) || !QDir().mkpath(root))
        return {};
    // Each run of other characters shrinks to one underscore: "my clip (1)" becomes "my_clip_1_".
    // Without the Unicode option \w covers ASCII only, so accented letters are replaced too.
    static const QRegularExpression unsafe(QStringLiteral("[^\\w.\\-]+"));
    QString name = QString(baseName).replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("ref");
    // Two loads in one millisecond must not share a folder: each deletes its own.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (qint64 stamp = now; stamp < now + 100; ++stamp) {
        const QString folder = name + QLatin1Char('_') + QString::number(stamp);
        // mkdir fails when the folder exists, so it tests and claims the name in one step. A taken
        // stamp leads to the next one, up to 100 tries.
        if (QDir(root).mkdir(folder))
            return QDir(root).absoluteFilePath(folder);
    }
    return {};
}

// On success folder names the new folder and the caller takes it over. On failure folder and the
// result are both empty, and nothing made here stays on disk.
QStringList extractGifToTempFolder(const QString& path, QString& folder, QWidget* parent) {
    folder.clear();
    const QString base = QFileInfo(path).completeBaseName();
    const QString made = makeReferenceTempFolder(base);
    if (made.isEmpty())
        return {};
    // The frame names are joined, never a format pattern, so a '%' in the
    // GIF's name stays a '%'.
    const QStringList written = extractGifFramesWithProgress(
        path,
        [made, base](int n) {
            return made + QLatin1Char('/') + base + frameNumber(n) + QStringLiteral(".png");
        },
        parent);
    QStringList frames;
    if (!written.isEmpty()) {
        // The result is listed from the disk rather than taken from the written names, so only PNG
        // files that can be read now are included.
        for (const QFileInfo& file :
             QDir(made).entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::Readable))
            frames.append(file.absoluteFilePath());
        // By frame number, as image sequences are: past 9999 the names widen.
        frames = sortSequenceFiles(frames);
    }
    if (frames.isEmpty()) {
        QDir(made).removeRecursively();
        return {};
    }
    folder = made;
    return frames;
}

void ReferenceWindow::setMediaChooser(MediaChooser chooser) {
    mediaChooser() = std::move(chooser);
}

void ReferenceWindow::setNoticeRunner(NoticeRunner runner) {
    noticeRunner() = std::move(runner);
}

void ReferenceWindow::setRangeRunner(VideoRangeRunner runner) {
    rangeRunner() = std::move(runner);
}

// True only when frames were loaded. Cancelling the dialog, a refused mix of files and unreadable
// files all give false. A single video or animated GIF is unpacked into a folder first, everything
// else is loaded from where it lies.
bool ReferenceWindow::loadReferenceFromDialog() {
    Hub* hub = Hub::instance();
    const QString start =
        hub ? hub->toolSettings().browseStartFolder() : startFolder({}, StartFolderUse::Videos);
    const QStringList chosen =
        mediaChooser()
            ? mediaChooser()(this, start)
            : QFileDialog::getOpenFileNames(
                  this, tr("Load Reference"), start,
                  tr("Media Files (*.png *.jpg *.jpeg *.webp *.tif *.tiff *.bmp *.gif *.mp4 "
                     "*.mov *.m4v *.avi *.webm *.mkv *.wmv);;Image Files (*.png *.jpg *.jpeg "
                     "*.webp *.tif *.tiff *.bmp *.gif);;Video Files (*.mp4 *.mov *.m4v *.avi "
                     "*.webm *.mkv *.wmv);;All Files (*)"));
    if (chosen.isEmpty())
        return false;
    // The folder is remembered as soon as files are chosen, even if loading them fails later.
    if (hub)
        hub->toolSettings().updateBrowseFolder(QFileInfo(chosen.front()).absolutePath());

    if (chosen.size() == 1) {
        const QString& path = chosen.front();
        const QString suffix = QFileInfo(path).suffix();
        if (isVideoSuffix(suffix))
            return loadVideoReference(path);
        // A GIF with one image falls through and is loaded like any other still.
        if (suffix.toLower() == QLatin1String("gif") && QImageReader(path).imageCount() > 1) {
            QString folder;
            const QStringList frames = extractGifToTempFolder(path, folder, this);
            if (frames.isEmpty()) {
                notify(this, tr("Could not read frames from the GIF."));
                return false;
            }
            return adoptFrames(frames, folder);
        }
    }
    // A single video has already returned above, so a video found here is part of a larger
    // selection.
    if (std::any_of(chosen.begin(), chosen.end(),
                    [](const QString& path) { return isVideoSuffix(QFileInfo(path).suffix()); })) {
        notify(this, tr("Select either a single video or image file(s)."));
        return false;
    }
    removeTempFolder();
    QStringList accepted;
    for (const QString& path : expandImageSequenceSelection(chosen)) {
        // Files whose image size cannot be read are left out, and the rest of the selection still
        // loads.
        if (!readImageFileSize(path).isEmpty())
            accepted.append(path);
    }
    if (accepted.isEmpty()) {
        notify(this, tr("No readable image files were found."));
        return false;
    }
    return loadFrames(accepted);
}

// The temporary folder is made only after ffmpeg is found and the range is chosen, so cancelling
// leaves nothing to clean up. From then on each failing path deletes the folder itself; on success
// adoptFrames takes it over.
bool ReferenceWindow::loadVideoReference(const QString& path) {
    const QFileInfo video(path);
    if (!video.isFile())
        return false;
    if (findFfmpeg().isEmpty()) {
        notify(this, ffmpegMissingMessage(), true);
        return false;
    }
    double start = 0;
    double length = 0;
    const VideoRangeRunner ask = rangeRunner() ? rangeRunner() : VideoRangeRunner(askVideoRange);
    if (!chooseVideoRange(
            probeVideoDuration(video.absoluteFilePath()), ask,
            [this](const QString& text) { notify(this, text); }, start, length))
        return false;
    const QString folder = makeReferenceTempFolder(video.completeBaseName());
    if (folder.isEmpty()) {
        notify(this, tr("Could not create a temporary folder for video frames."), true);
        return false;
    }

    // A range of 0 to 0 shows a busy bar without a percentage, and the empty button text leaves
    // out the cancel button.
    QProgressDialog progress(tr("Extracting reference frames…"), QString(), 0, 0, this);
    progress.setWindowTitle(tr("Load Reference"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // Gives the dialog a chance to paint before the extraction starts.
    QCoreApplication::processEvents();
    QString error;
    // The busy bar keeps moving; nothing the user does reaches the window
    // until the frames are out.
    const bool extracted = extractVideoFrames(
        video.absoluteFilePath(), folder, playbackRate(), &error, start, length, [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        });
    progress.close();
    if (!extracted) {
        // A failed run may have written some frames already, so the folder goes with its contents.
        QDir(folder).removeRecursively();
        notify(this, tr("Frame extract failed:\n%1").arg(error), true);
        return false;
    }
    const QStringList frames = listExtractedFrames(folder);
    // Extraction can report success and still leave no frames, so the folder is checked
    // separately.
    if (frames.isEmpty()) {
        QDir(folder).removeRecursively();
        notify(this, tr("No frames were extracted from the video."), true);
        return false;
    }
    return adoptFrames(frames, folder);
}

// The old folder is deleted while its path is still known; setting m_tempFolder first would delete
// the new frames instead. For the same reason the folder passed in must not be the one already
// held.
bool ReferenceWindow::adoptFrames(const QStringList& frames, const QString& folder) {
    removeTempFolder();
    m_tempFolder = folder;
    return loadFrames(frames);
}

void ReferenceWindow::removeTempFolder() {
    if (m_tempFolder.isEmpty())
        return;
    // Only a folder of the window's own under the cache root is deleted.
    const QString root = referenceCacheRoot();
    // The slash makes the root match as a whole folder name: a sibling such as "zelk_reference2"
    // does not pass. The path is forgotten below even when nothing was deleted.
    if (!root.isEmpty() && m_tempFolder.startsWith(root + QLatin1Char('/')))
        QDir(m_tempFolder).removeRecursively();
    m_tempFolder.clear();
}
