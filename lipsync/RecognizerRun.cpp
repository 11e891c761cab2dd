/*
 * Runs the speech recognizer as a child process and waits for it in a nested event loop, so that
 * the application keeps handling events. While it runs, its standard error arrives in pieces,
 * which are joined into lines and read as messages: progress, notes or the reason of a failure.
 * Each run first clears what the one before left. The cues themselves go to the file named in the
 * request and are not read here.
 */
#include "lipsync/RecognizerRun.h"

#include "lipsync/MouthCues.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {

// Limits only the wait for the process to start; the recognition itself may take as long as it
// needs.
constexpr int startTimeoutMs = 10000;

bool isProgramFile(const QString& path) {
    const QFileInfo info(path);
    // A folder can count as executable too, and "rhubarb" may well be a folder here, so the test
    // for a file is needed.
    return info.isFile() && info.isExecutable();
}

} // namespace

QString lipSyncWorkDir() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                         QStringLiteral("/rhubarb");
    QDir().mkpath(path);
    return path;
}

QString ownRecognizerName() {
    return QStringLiteral("vexlora-lipsync");
}

QString findRhubarbExecutable(const QString& programFolder) {
    const QDir folder(programFolder);
    // The order is the preference: the first program found wins, and the own recognizer is used
    // only when neither of the others is there.
    for (const QString& name :
         {QStringLiteral("rhubarb/rhubarb"), QStringLiteral("rhubarb"), ownRecognizerName()}) {
        const QString path = folder.filePath(name);
        if (isProgramFile(path))
            return path;
    }
    return {};
}

RecognizerRun::RecognizerRun(QObject* parent)
    : QObject(parent) {
    // Connected once for the life of the object, unlike the connections run() makes for each wait.
    connect(&m_process, &QProcess::readyReadStandardError, this, &RecognizerRun::readStandardError);
}

RecognizerRun::~RecognizerRun() {
    // The process must not outlive its owner; after the kill it gets up to three seconds to end
    // before the member is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

int RecognizerRun::cueFrameRate(int sceneFps) {
    // A scene at 12 frames per second gets cues at 24, one at 120 gets 100, and a rate of zero or
    // less gets 24.
    return std::clamp(std::max(sceneFps, 1), 24, 100);
}

QStringList RecognizerRun::arguments(const Request& request, const QString& scriptPath) {
    QStringList arguments{QStringLiteral("-o"),
                          request.cuePath,
                          QStringLiteral("-f"),
                          QStringLiteral("dat"),
                          shapeSetFlag,
                          QStringLiteral("--datFrameRate"),
                          QString::number(cueFrameRate(request.sceneFps)),
                          QStringLiteral("--machineReadable")};
    if (!scriptPath.isEmpty())
        arguments << QStringLiteral("-d") << scriptPath;
    if (request.phonetic)
        arguments << QStringLiteral("-r") << QStringLiteral("phonetic");
    // The sound file is the one argument without a flag and comes after the options.
    arguments << request.wavPath;
    return arguments;
}

QString RecognizerRun::commandText(const QString& executable, const QStringList& arguments) {
    QString text = QLatin1Char('"') + executable + QLatin1Char('"');
    for (const QString& argument : arguments) {
        text += QLatin1Char(' ');
        // Quotes go only around arguments with a space. The process is started from the list
        // itself, so this text has no effect on the run.
        text += argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"')
                                                    : argument;
    }
    return text;
}

bool RecognizerRun::run(const Request& request, QString* error) {
    // Gives back false so that each failing step can return it directly; the caller may pass no
    // error text.
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (request.executable.isEmpty())
        return fail(tr("Rhubarb executable not found."));
    // The nested loop below handles events, so a second call can arrive while the first still
    // waits. It has to stop here, before it clears the state of the run under way.
    if (m_process.state() != QProcess::NotRunning)
        return fail(tr("Rhubarb is already running."));

    QString scriptPath;
    const QString script = request.script.trimmed();
    // A script of nothing but blanks counts as none, and the recognizer then gets no script
    // option.
    if (!script.isEmpty()) {
        scriptPath = lipSyncWorkDir() + QStringLiteral("/script.txt");
        // The file takes its final name only on commit, so a failed write leaves no half script
        // behind. The name is the same for each run and the old text is replaced.
        QSaveFile file(scriptPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(script.toUtf8()) < 0 ||
            !file.commit())
            return fail(tr("Could not write the dialog script file for Rhubarb."));
    }
    const QStringList args = arguments(request, scriptPath);
    m_commandText = commandText(request.executable, args);
    m_failureText.clear();
    m_notes.clear();
    m_pendingError.clear();
    m_pendingCut = false;
    m_cancelled = false;
    m_progress = 0;
    emit progressChanged(0);

    QEventLoop loop;
    bool startFailed = false;
    const auto finished = connect(&m_process, &QProcess::finished, &loop, [&loop] { loop.quit(); });
    const auto failed =
        connect(&m_process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError problem) {
            // No finished signal follows a failed start, so the loop has to be ended here. After a
            // crash that signal does come and ends the loop.
            if (problem == QProcess::FailedToStart) {
                startFailed = true;
                loop.quit();
            }
        });
    QTimer startTimer;
    startTimer.setSingleShot(true);
    connect(&startTimer, &QTimer::timeout, &loop, [&] {
        // The timer can fire while a started process is at work; then there is nothing to do.
        if (m_process.state() != QProcess::Running) {
            startFailed = true;
            m_process.kill();
            loop.quit();
        }
    });
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Messages are read from standard error alone. Without this, QProcess would gather the unread
    // standard output in memory.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(request.executable, args, QIODevice::ReadWrite);
    startTimer.start(startTimeoutMs);
    // A start can fail inside start() itself, before the loop runs. The quit() made then has no
    // effect, and entering the loop would wait for a signal that has already passed.
    if (!startFailed)
        loop.exec();
    startTimer.stop();
    disconnect(finished);
    disconnect(failed);
    if (startFailed) {
        m_process.waitForFinished(1000);
        return fail(tr("Failed to start Rhubarb."));
    }
    // Takes what is left after the end, including a last line without a line break, so that a
    // failure reason in it is known before the exit code is judged.
    readStandardError();
    // Must come before the crash test, because a killed process also reports a crash.
    if (m_cancelled)
        return fail(tr("Lip sync was cancelled."));
    if (m_process.exitStatus() == QProcess::CrashExit || m_process.exitCode() != 0) {
        // The recognizer's own reason tells the user more than the exit code does.
        if (!m_failureText.isEmpty())
            return fail(m_failureText);
        return fail(tr("Rhubarb failed (exit code %1).").arg(m_process.exitCode()));
    }
    return true;
}

void RecognizerRun::cancel() {
    // Without a running process the flag stays untouched.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_cancelled = true;
    // The kill brings the finished signal, which ends the loop in run(); run() then reports the
    // cancelling.
    m_process.kill();
}

void RecognizerRun::readStandardError() {
    // Progress shown in a dialog handles events, and with them this again:
    // the read under way takes what came meanwhile, in order.
    if (m_readingError)
        return;
    m_readingError = true;
    for (QByteArray chunk = m_process.readAllStandardError(); !chunk.isEmpty();
         chunk = m_process.readAllStandardError()) {
        // One message per line: read together, a reason would swallow the
        // type of the message after it.
        qsizetype from = 0;
        // A piece can hold several lines and end inside one: "ab\ncd" completes "ab" and leaves
        // "cd" waiting for the next piece.
        for (qsizetype newline = chunk.indexOf('\n'); newline >= 0;
             newline = chunk.indexOf('\n', from)) {
            takeLinePart(QByteArrayView(chunk).sliced(from, newline - from));
            finishLine();
            from = newline + 1;
        }
        takeLinePart(QByteArrayView(chunk).sliced(from));
    }
    // Only once the process has ended is a line without a line break known to be complete.
    if (m_process.state() == QProcess::NotRunning)
        finishLine();
    m_readingError = false;
}

void RecognizerRun::takeLinePart(QByteArrayView part) {
    // A tool that never ends its line must not fill the memory.
    const qsizetype room = maxMessageBytes - m_pendingError.size();
    // Once the limit is reached there is no room left, so further parts of the same line are
    // dropped until finishLine() clears the buffer.
    if (part.size() > room) {
        m_pendingError += part.first(room);
        m_pendingCut = true;
        return;
    }
    m_pendingError += part;
}

void RecognizerRun::finishLine() {
    // A cut message is reported but not parsed, as its end is missing. An empty line does nothing,
    // so calling this with nothing pending does no harm.
    if (m_pendingCut)
        addNote(
            tr("Warning: a message longer than %1 KiB was left out.").arg(maxMessageBytes / 1024));
    else if (!m_pendingError.isEmpty())
        applyMessage(parseRecognizerMessage(m_pendingError));
    m_pendingError.clear();
    m_pendingCut = false;
}

void RecognizerRun::applyMessage(const RecognizerMessage& message) {
    if (message.type == QLatin1String("progress")) {
        bool ok = false;
        const double value = message.value.toDouble(&ok);
        // A value that is no number leaves the progress where it was. The value is a fraction: 0.5
        // gives 50, and 1.2 is held to 100.
        if (ok) {
            m_progress = std::clamp(int(value * 100.0), 0, 100);
            emit progressChanged(m_progress);
        }
    } else if (message.type == QLatin1String("log") && !message.message.isEmpty()) {
        addNote(message.level.isEmpty() ? message.message
                                        : message.level + QStringLiteral(": ") + message.message);
    } else if (message.type == QLatin1String("failure")) {
        // Only kept here; run() hands it on when the process ends with an error. A later failure
        // message replaces an earlier one.
        m_failureText = message.reason.isEmpty() ? tr("Rhubarb failed.") : message.reason;
    }
}

void RecognizerRun::addNote(const QString& note) {
    // The list ends at maxNotes + 1 entries: the warning takes the extra place, and after it
    // neither condition holds, so the warning appears once.
    if (m_notes.size() < maxNotes)
        m_notes.append(note);
    else if (m_notes.size() == maxNotes)
        m_notes.append(tr("Warning: further notes were left out."));
}
