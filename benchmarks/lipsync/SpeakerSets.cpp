/*
 * Reads a sentence list and a voice set named on the command line, then runs this same executable
 * once for each speaker and hands the output of each run to a callback. Parent and child share one
 * parser: runSpeakers puts "--speaker <index>" before the arguments and readSpeakerCommand takes
 * it off again in the child. The index is a position in the voice set, so both sides must read the
 * same file with the speakers in the same order. A QCoreApplication has to exist before
 * runSpeakers, which asks it for the program's path and waits in an event loop.
 */
#include "SpeakerSets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Sentence lists and voice sets are a few hundred lines at most.
constexpr qint64 maxListBytes = 256 * 1024;

} // namespace

// The noise part brings its own leading space, so nothing trails when there is none: "espeak-ng en
// 120" becomes "espeak-ng en 120 +10 dB pink noise" at 10 dB.
QString Speaker::label() const {
    return QStringLiteral("%1 %2 %3%4")
        .arg(synthesizer == Synthesizer::Festival ? "festival" : "espeak-ng",
             QString::fromUtf8(name), QString::number(rate),
             noiseDb > 0.0 ? QStringLiteral(" +%1 dB pink noise").arg(noiseDb) : QString());
}

bool readLines(const QString& path, QStringList& lines, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Could not read %1").arg(path);
        return false;
    }
    // One byte past the limit is enough to tell a file that is too long: 262,144 bytes pass,
    // 262,145 are refused, and a huge file is never read whole.
    const QByteArray bytes = file.read(maxListBytes + 1);
    if (bytes.size() > maxListBytes) {
        error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxListBytes);
        return false;
    }
    for (const QString& line : QString::fromUtf8(bytes).split('\n')) {
        // Trimming also takes off the carriage return of a CRLF line, which stays in because the
        // file isn't opened in text mode.
        const QString kept = line.trimmed();
        if (!kept.isEmpty() && !kept.startsWith('#'))
            lines.append(kept);
    }
    // Lines are added to what the caller passed, so this test finds an empty file only if the list
    // came in empty.
    if (lines.isEmpty()) {
        error = QStringLiteral("%1 lists nothing").arg(path);
        return false;
    }
    return true;
}

// Stops at the first line it can't read. Entries from the lines before it are then already in the
// set, so a caller should not use the set after false.
bool readVoiceSet(const QString& path, VoiceSet& set, QString& error) {
    QStringList lines;
    if (!readLines(path, lines, error))
        return false;
    for (const QString& line : lines) {
        // Runs of spaces and tabs count as one separator, so no field is empty, and a voice name
        // can't contain a space. readLines leaves out blank lines, so there is a first field.
        const QStringList fields = line.simplified().split(' ');
        const auto bad = [&] {
            error = QStringLiteral("%1: cannot read \"%2\"").arg(path, line);
            return false;
        };
        bool ok = true;
        if (fields.first() == QLatin1String("target") && fields.size() == 4) {
            GroupTargets targets{fields.at(1), fields.at(2).toDouble(&ok), 0.0};
            bool ok2 = false;
            targets.withoutScript = fields.at(3).toDouble(&ok2);
            if (!ok || !ok2)
                return bad();
            set.targets.append(targets);
        } else if (fields.first() == QLatin1String("speaker") &&
                   (fields.size() == 5 || fields.size() == 6)) {
            Speaker speaker;
            speaker.group = fields.at(1);
            if (fields.at(2) == QLatin1String("festival"))
                speaker.synthesizer = Synthesizer::Festival;
            else if (fields.at(2) == QLatin1String("espeak-ng"))
                speaker.synthesizer = Synthesizer::EspeakNg;
            else
                return bad();
            speaker.name = fields.at(3).toUtf8();
            speaker.rate = fields.at(4).toInt(&ok);
            // The noise field below reuses ok, so the rate's result has to be tested before it.
            if (!ok || speaker.rate < 10 || speaker.rate > 1000)
                return bad();
            if (fields.size() == 6) {
                speaker.noiseDb = fields.at(5).toDouble(&ok);
                // Zero is refused because noiseDb 0 already means no noise; a speaker without
                // noise leaves the field out.
                if (!ok || speaker.noiseDb <= 0.0)
                    return bad();
            }
            set.speakers.append(speaker);
        } else {
            return bad();
        }
    }
    // Targets are optional, speakers are not.
    if (set.speakers.isEmpty()) {
        error = QStringLiteral("%1 names no speaker").arg(path);
        return false;
    }
    return true;
}

// The callback gets outputs in the order the runs finish, not in list order, so it must go by the
// index. One failure stops new starts, but runs already going are waited for and their output is
// still handed over. An empty list succeeds at once.
bool runSpeakers(const QStringList& arguments, const QList<Speaker>& speakers, int jobs,
                 const std::function<bool(qsizetype, const QByteArray&)>& read) {
    // Declared before the processes so that it is destroyed after them, and the cache folders
    // outlast the children that use them.
    QTemporaryDir caches;
    if (!caches.isValid())
        return false;
    const qsizetype count = speakers.size();
    // Holds each process until the function returns, since one must not be deleted inside its own
    // finished handler.
    std::vector<std::unique_ptr<QProcess>> processes(static_cast<size_t>(count));
    qsizetype next = 0;
    int running = 0;
    bool failed = false;
    QEventLoop loop;
    std::function<void()> startMore = [&] {
        while (running < jobs && next < count && !failed) {
            const qsizetype index = next++;
            auto& process = processes[size_t(index)];
            process = std::make_unique<QProcess>();
            // Starts from the full system environment because the one set here replaces what the
            // child would inherit.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                               caches.filePath(QString::number(index)));
            process->setProcessEnvironment(environment);
            // The child's messages go straight to this program's standard error, while its
            // standard output is kept for read.
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QObject::connect(process.get(), &QProcess::finished, &loop,
                             [&, index](int code, QProcess::ExitStatus status) {
                                 --running;
                                 QProcess& done = *processes[size_t(index)];
                                 const QString label = speakers.at(index).label();
                                 if (status != QProcess::NormalExit || code != 0 ||
                                     !read(index, done.readAllStandardOutput())) {
                                     std::fprintf(stderr, "%s: the run failed\n",
                                                  qPrintable(label));
                                     failed = true;
                                 } else {
                                     std::fprintf(stderr, "heard %s\n", qPrintable(label));
                                 }
                                 // Has to come before the test for zero: with one job, running
                                 // drops to 0 here and goes back to 1 when the next speaker
                                 // starts. Testing first would end the loop with speakers left.
                                 startMore();
                                 if (running == 0)
                                     loop.quit();
                             });
            QObject::connect(process.get(), &QProcess::errorOccurred, &loop,
                             [&](QProcess::ProcessError error) {
                                 // A crash is reported here and through finished as well, so
                                 // counting it here would subtract it twice. A process that failed
                                 // to start never sends finished, so this is its one place to be
                                 // counted.
                                 if (error != QProcess::FailedToStart)
                                     return;
                                 --running;
                                 failed = true;
                                 if (running == 0)
                                     loop.quit();
                             });
            // Counted before start, because a failed start can be reported from within that call
            // and the handler subtracts one.
            ++running;
            process->start(QCoreApplication::applicationFilePath(),
                           QStringList{QStringLiteral("--speaker"), QString::number(index)} +
                               arguments);
        }
    };
    startMore();
    // If nothing is running, no handler is left to quit the loop, and entering it would hang.
    if (running > 0)
        loop.exec();
    return !failed;
}

int readSpeakerCommand(QStringList arguments, int more, const char* usage,
                       SpeakerCommand& command) {
    constexpr int maxJobs = 64;
    const qsizetype files = 2 + more;
    // Options are taken in pairs from the front while there are more arguments than files. With
    // more = 0, "-j 4 a b" has 4 arguments, loses two and leaves "a b". An unknown option, a
    // missing value or a bad number leaves ok false, and the count below then gives the usage
    // message.
    while (arguments.size() > files) {
        bool ok = false;
        if (arguments.first() == QLatin1String("-j"))
            command.jobs = arguments.value(1).toInt(&ok);
        else if (arguments.first() == QLatin1String("--speaker"))
            command.speakerIndex = arguments.value(1).toInt(&ok);
        if (!ok)
            break;
        arguments = arguments.mid(2);
    }
    if (arguments.size() != files || command.jobs < 1 || command.jobs > maxJobs) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    QString error;
    if (!readLines(arguments.at(0), command.sentences, error) ||
        !readVoiceSet(arguments.at(1), command.set, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Can be checked only once the voice set is read. The default -1 passes, as the parent names
    // no single speaker.
    if (command.speakerIndex >= command.set.speakers.size()) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    // The options are gone by now, so these can go to runSpeakers as they are, without a second
    // "--speaker" or the parent's job count.
    command.arguments = arguments;
    return 0;
}
