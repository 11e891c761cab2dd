/*
 * Finds the ffmpeg and ffprobe programs, runs them as child processes and turns their results into
 * durations, JPEG stills and WAV sound. The extract functions build an argument list and pass it
 * to runFfmpeg, which starts the tool and leaves the waiting to waitForEnd until the tool ends,
 * runs out of time or is cancelled by the poll. The two duration probes start their own processes
 * but share the same look-up and the same wait. The tool is looked up again for each run, and a
 * run blocks the calling thread until it is over.
 */
#include "io/MediaTools.h"

#include "io/ImageSequence.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

constexpr int startTimeoutMs = 15000;
constexpr int probeTimeoutMs = 30000;
constexpr int killTimeoutMs = 5000;

// A link to a program counts, since QFileInfo follows it; a folder does not, although its execute
// bit is usually set.
bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Waits for the end of a started process for timeoutMs (-1: no limit),
// asking poll between short waits; false, with the process killed, when the
// time ran out or poll said stop.
bool waitForEnd(QProcess& process, int timeoutMs, const MediaToolPoll& poll, bool* cancelled) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // With a poll the wait is cut into 50 ms slices, so a cancel is noticed quickly. Without
        // one a single wait covers the whole limit, and -1 makes it endless.
        const int slice = poll ? 50 : timeoutMs;
        // waitForFinished also returns false for a process that had already ended before the call,
        // so the state is asked as well.
        if (process.waitForFinished(slice) || process.state() == QProcess::NotRunning)
            return true;
        const bool stop = poll && !poll();
        if (stop && cancelled)
            *cancelled = true;
        // A missing poll ends the loop here because its one wait has used up the limit. With a
        // poll and a limit of 120 ms, the rounds end near 50, 100 and 150 ms, and the third one
        // gives up.
        if (stop || (timeoutMs >= 0 && clock.elapsed() >= timeoutMs) || !poll) {
            process.kill();
            // The killed process is collected here, since the caller's QProcess must not be
            // destroyed while it still runs.
            process.waitForFinished(killTimeoutMs);
            return false;
        }
    }
}

double probeWithFfprobe(const QString& videoPath) {
    const QString ffprobe = findMediaTool(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffprobe,
                  {QStringLiteral("-v"), QStringLiteral("error"),
                   QStringLiteral("-protocol_whitelist"), QStringLiteral("file"),
                   QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                   QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1:nokey=1"),
                   mediaToolInput(videoPath)});
    if (!process.waitForStarted(startTimeoutMs) ||
        !waitForEnd(process, probeTimeoutMs, {}, nullptr))
        return -1;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    bool ok = false;
    // The arguments reduce the output to the bare seconds, such as "90.500000". Text that is no
    // number, like "N/A", leaves ok false.
    const double seconds = QString::fromUtf8(process.readAll()).trimmed().toDouble(&ok);
    return ok && seconds > 0 ? seconds : -1;
}

// The fallback when ffprobe gives no duration: reads it from the text ffmpeg prints about its
// input. The exit code is not looked at, because this run ends with an error even for a good
// video.
double probeWithFfmpeg(const QString& videoPath) {
    const QString ffmpeg = findFfmpeg();
    if (ffmpeg.isEmpty())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg,
                  {QStringLiteral("-hide_banner"), QStringLiteral("-protocol_whitelist"),
                   QStringLiteral("file"), QStringLiteral("-i"), mediaToolInput(videoPath)});
    // Without an output file ffmpeg fails after printing the input's details.
    if (!process.waitForStarted(startTimeoutMs) ||
        !waitForEnd(process, probeTimeoutMs, {}, nullptr))
        return -1;
    static const QRegularExpression duration(
        QStringLiteral("Duration:\\s*(\\d+):(\\d+):(\\d+(?:\\.\\d+)?)"));
    const QRegularExpressionMatch match = duration.match(QString::fromUtf8(process.readAll()));
    if (!match.hasMatch())
        return -1;
    // "Duration: 00:01:30.50" gives 0 * 3600 + 1 * 60 + 30.5 = 90.5 seconds.
    return match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 +
           match.captured(3).toDouble();
}

} // namespace

QString findMediaTool(const QString& name) {
    const QString appFolder = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {appFolder + QStringLiteral("/ffmpeg/") + name, appFolder + QLatin1Char('/') + name})
        if (!appFolder.isEmpty() && isExecutableFile(candidate))
            return candidate;
    // Only absolute folders of the search path: an empty or relative entry
    // would name the working folder.
    QStringList folders;
    const QStringList path = qEnvironmentVariable("PATH").split(QDir::listSeparator());
    for (const QString& folder : path)
        if (QDir::isAbsolutePath(folder))
            folders.append(folder);
    // findExecutable searches the whole PATH itself when its list of folders is empty, which would
    // bring back the entries dropped above; hence the early empty answer.
    return folders.isEmpty() ? QString() : QStandardPaths::findExecutable(name, folders);
}

QString findFfmpeg() {
    return findMediaTool(QStringLiteral("ffmpeg"));
}

QString ffmpegMissingMessage() {
    return QObject::tr("FFmpeg was not found.\n\nInstall the ffmpeg package (for example with "
                       "\"sudo apt install ffmpeg\") and try again.");
}

// ffmpeg applies these options to whatever file follows them, so callers append them before "-i":
// the input is then sought and cut, not the output. A start of 1.5 becomes "-ss 1.500".
void appendSeekTrimArgs(QStringList& arguments, double startSeconds, double durationSeconds) {
    if (startSeconds > 0)
        arguments << QStringLiteral("-ss") << QString::number(startSeconds, 'f', 3);
    if (durationSeconds > 0)
        arguments << QStringLiteral("-t") << QString::number(durationSeconds, 'f', 3);
}

// The path is made absolute so that it means the same file in the tool, and the prefix keeps a
// name with a colon or a leading dash from being read as a protocol or an option.
QString mediaToolInput(const QString& path) {
    return QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
}

// A folder "/tmp/50%" becomes "/tmp/50%%/frame_%04d.jpg". The '%' are doubled before the file name
// is added, or its own number field would be doubled too.
QString mediaToolFramePattern(const QString& folder) {
    return QFileInfo(folder).absoluteFilePath().replace(QLatin1Char('%'), QStringLiteral("%%")) +
           QStringLiteral("/frame_%04d.jpg");
}

// Output is set on every way out, success included, so a caller that passes its error string here
// finds the tool's text in it even when the result is true.
bool runFfmpeg(const QStringList& arguments, QString* output, int timeoutMs,
               const MediaToolPoll& poll) {
    const auto tell = [output](const QString& text) {
        if (output)
            *output = text;
    };
    const QString ffmpeg = findFfmpeg();
    if (ffmpeg.isEmpty()) {
        tell(ffmpegMissingMessage());
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(startTimeoutMs)) {
        tell(QObject::tr("Failed to start FFmpeg."));
        return false;
    }
    bool cancelled = false;
    if (!waitForEnd(process, timeoutMs, poll, &cancelled)) {
        tell(cancelled ? QObject::tr("Cancelled.") : QObject::tr("FFmpeg timed out."));
        return false;
    }
    const QString text = QString::fromUtf8(process.readAll()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The tool's own message is preferred; the exit code is named only when it printed
        // nothing.
        tell(text.isEmpty() ? QObject::tr("FFmpeg failed (exit code %1).").arg(process.exitCode())
                            : text);
        return false;
    }
    tell(text);
    return true;
}

double probeVideoDuration(const QString& videoPath) {
    if (videoPath.isEmpty())
        return -1;
    const double seconds = probeWithFfprobe(videoPath);
    // ffmpeg is asked only after ffprobe is missing, fails or reports no positive duration.
    return seconds > 0 ? seconds : probeWithFfmpeg(videoPath);
}

bool extractVideoFrames(const QString& videoPath, const QString& outputFolder, int fps,
                        QString* error, double startSeconds, double durationSeconds,
                        const MediaToolPoll& poll) {
    if (videoPath.isEmpty() || outputFolder.isEmpty()) {
        if (error)
            *error = QObject::tr("Invalid extract path.");
        return false;
    }
    QDir().mkpath(outputFolder);
    // "-y" overwrites stills of an earlier run without asking, since nobody answers a prompt here.
    // The log level keeps the output to real errors, which is what the caller gets to show.
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                          QStringLiteral("-loglevel"), QStringLiteral("error")};
    appendSeekTrimArgs(arguments, startSeconds, durationSeconds);
    // A rate of 0 or less is raised to 1, because the fps filter needs a positive one.
    arguments << QStringLiteral("-protocol_whitelist") << QStringLiteral("file")
              << QStringLiteral("-i") << mediaToolInput(videoPath) << QStringLiteral("-vf")
              << QStringLiteral("fps=%1").arg(std::max(fps, 1)) << QStringLiteral("-q:v")
              << QStringLiteral("2") << mediaToolFramePattern(outputFolder);
    return runFfmpeg(arguments, error, -1, poll);
}

bool extractVideoAudio(const QString& videoPath, const QString& wavPath, QString* error,
                       double startSeconds, double durationSeconds, const MediaToolPoll& poll) {
    if (videoPath.isEmpty() || wavPath.isEmpty()) {
        if (error)
            *error = QObject::tr("Invalid audio extract path.");
        return false;
    }
    QDir().mkpath(QFileInfo(wavPath).absolutePath());
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                          QStringLiteral("-loglevel"), QStringLiteral("error")};
    appendSeekTrimArgs(arguments, startSeconds, durationSeconds);
    // "-vn" leaves the picture out. The container follows from the ending of wavPath, so the
    // caller has to name a .wav file to get one.
    arguments << QStringLiteral("-protocol_whitelist") << QStringLiteral("file")
              << QStringLiteral("-i") << mediaToolInput(videoPath) << QStringLiteral("-vn")
              << QStringLiteral("-acodec") << QStringLiteral("pcm_s16le")
              << QStringLiteral("file:") + QFileInfo(wavPath).absoluteFilePath();
    return runFfmpeg(arguments, error, -1, poll);
}

QStringList listExtractedFrames(const QString& folder) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    const QList<QStringList> filterSets{
        {QStringLiteral("frame_*.jpg"), QStringLiteral("frame_*.jpeg")},
        {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
        {QStringLiteral("frame_*.png")},
        {QStringLiteral("*.png")}};
    // The sets go from the names extractVideoFrames writes to any image of the kind, JPEG before
    // PNG. The first set that matches a file decides, so stray pictures do not mix with extracted
    // frames; if none of its files is readable, the list is empty.
    for (const QStringList& filters : filterSets) {
        const QFileInfoList files = dir.entryInfoList(filters, QDir::Files);
        if (files.isEmpty())
            continue;
        QStringList frames;
        for (const QFileInfo& file : files) {
            // Only the header is read for the size, not the pixels, which keeps long sequences
            // quick; a file without a usable size is left out.
            const QSize size = QImageReader(file.absoluteFilePath()).size();
            if (size.width() > 0 && size.height() > 0)
                frames.append(file.absoluteFilePath());
        }
        // By frame number: past 9999 the names widen and sort wrongly as text.
        return sortSequenceFiles(frames);
    }
    return {};
}
