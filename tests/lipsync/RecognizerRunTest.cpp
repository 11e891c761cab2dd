/*
 * Drives RecognizerRun against a shell script that takes the recognizer's place, so that messages,
 * exit codes, crashes and hangs can be staged at will. The fixture puts the script in a temporary
 * folder; a test writes a mode beside it, calls run, then checks the error, notes, progress, cue
 * file or the arguments the script wrote down. A mode lasts until it is rewritten, so it must be
 * set before the run it is meant for. The lookup test at the end needs no script: it checks which
 * program is preferred.
 */
#include "lipsync/RecognizerRun.h"
#include "lipsync/MouthCues.h"

#include "FuzzCorpus.h"
#include "MemoryCap.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A stand-in for the recognizer: it notes its arguments beside itself, then
// does what the "mode" file beside it says.
const char* const fakeTool = R"sh(#!/bin/sh
here=$(dirname "$0")
: > "$here/args.txt"
out=""
prev=""
for a in "$@"; do
    printf '%s\n' "$a" >> "$here/args.txt"
    if [ "$prev" = "-o" ]; then out="$a"; fi
    prev="$a"
done
mode=$(cat "$here/mode" 2>/dev/null)
case "$mode" in
    fail) printf '{"type":"failure","reason":"No speech found"}\n' >&2; exit 1 ;;
    bare) printf '{"type":"failure"}\n' >&2; exit 1 ;;
    code) exit 3 ;;
    reportedButFine) printf '{"type":"failure","reason":"odd"}\n{"type":"progress","value":0.2}\n' >&2 ;;
    crash) kill -SEGV $$ ;;
    nooutput) exit 0 ;;
    hang) exec sleep 30 ;;
    replay) cat "$here/stderr" >&2; exit 1 ;;
    longLine) head -c 100000000 /dev/zero | tr '\0' x >&2
        printf '\n{"type":"failure","reason":"After the long line"}\n' >&2; exit 1 ;;
    endlessLine) head -c 100000000 /dev/zero | tr '\0' x >&2; exit 1 ;;
    notesBetweenProgress) i=0; while [ $i -lt 200 ]; do
        printf '{"type":"progress","value":0.%d}\n{"type":"log","level":"Info","message":"n%d"}\n' \
            $((i % 9 + 1)) $i; i=$((i+1)); done >&2
        printf 'MohoSwitch1\n1 X\n' > "$out"; exit 0 ;;
    manyNotes) i=0; while [ $i -lt 1500 ]; do
        printf '{"type":"log","level":"Info","message":"n%d"}\n' $i; i=$((i+1)); done >&2
        exit 1 ;;
esac
printf '{"type":"progress","value":0.3}\n{"type":"progress","value":0.4}\n' >&2
printf 'MohoSwitch1\n1 X\n5 AI\n9 rest\n' > "$out"
)sh";

// Each test gets its own folder and script. With no mode file the script's case matches nothing
// and it falls through to the ordinary ending: progress 0.3 and 0.4, three cues and exit code 0.
class RecognizerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("rhubarb"));
        tool = dir.filePath("rhubarb/rhubarb");
        writeFile(tool, fakeTool);
        // A newly written file is not executable, so without this step no run could start the
        // script.
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A failed ASSERT here leaves only this helper, not the test that called it; the test is still
    // marked as failed.
    void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    void setMode(const QByteArray& mode) { writeFile(dir.filePath("rhubarb/mode"), mode); }
    // The script empties args.txt at each start, so this shows the latest run only. Arguments are
    // split at line ends and empty ones dropped, so an empty argument would not be seen here.
    QStringList seenArguments() {
        QFile file(dir.filePath("rhubarb/args.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The space in the sound's name shows whether a path stays one argument. The sound itself is
    // not created, as the script does not open it.
    RecognizerRun::Request request(int fps = 24) {
        return {tool, dir.filePath("in put.wav"), dir.filePath("out.dat"), fps, QString(), false};
    }

    QTemporaryDir dir;
    QString tool;
};

TEST_F(RecognizerRunTest, PassesTheArgumentListAtEveryFrameRate) {
    // The rate passed on is kept between 24 and 100: 0 and 12 become 24, 30 stays, and 120 becomes
    // 100.
    const std::vector<std::pair<int, const char*>> rates = {
        {0, "24"}, {12, "24"}, {30, "30"}, {120, "100"}};
    for (const auto& [fps, cueFps] : rates) {
        RecognizerRun run;
        QString error;
        ASSERT_TRUE(run.run(request(fps), &error)) << error.toStdString();
        EXPECT_EQ(seenArguments(), (QStringList{"-o", dir.filePath("out.dat"), "-f", "dat",
                                                "--datUsePrestonBlair", "--datFrameRate", cueFps,
                                                "--machineReadable", dir.filePath("in put.wav")}))
            << fps;
    }
    RecognizerRun run;
    RecognizerRun::Request withScript = request();
    withScript.script = "  Hello there.\n";
    withScript.phonetic = true;
    ASSERT_TRUE(run.run(withScript));
    const QString script = lipSyncWorkDir() + "/script.txt";
    // The first eight arguments are those checked above, from "-o" to "--machineReadable"; the
    // script and recognizer options come after them, and the sound stays last.
    EXPECT_EQ(seenArguments().mid(8),
              (QStringList{"-d", script, "-r", "phonetic", dir.filePath("in put.wav")}));
    QFile written(script);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "Hello there.");
    EXPECT_TRUE(run.lastCommandText().endsWith(" \"" + dir.filePath("in put.wav") + "\""));

    withScript.script = " \n\t ";
    withScript.phonetic = false;
    ASSERT_TRUE(run.run(withScript));
    // A script of nothing but white space counts as none: the eight fixed arguments and the sound
    // make nine, with no "-d" or "-r".
    EXPECT_EQ(seenArguments().size(), 9);
}

TEST_F(RecognizerRunTest, ProgressAndCuesOfASuccessfulRun) {
    RecognizerRun run;
    std::vector<int> progress;
    QObject::connect(&run, &RecognizerRun::progressChanged,
                     [&](int percent) { progress.push_back(percent); });
    ASSERT_TRUE(run.run(request()));
    // Progress stays at the last value reported, 0.4 or 40 percent; a successful end does not
    // raise it to 100.
    EXPECT_EQ(run.progress(), 40);
    EXPECT_EQ(progress.front(), 0);
    QList<MouthCue> cues;
    ASSERT_TRUE(readMouthCues(dir.filePath("out.dat"), cues));
    EXPECT_EQ(cues, (QList<MouthCue>{{1, "x"}, {5, "ai"}, {9, "rest"}}));
}

// A progress dialog handles events while it shows a step, and the next
// messages arrive meanwhile: none may be lost or come out of order.
TEST_F(RecognizerRunTest, MessagesArrivingWhileProgressIsShownAreAllKeptInOrder) {
    setMode("notesBetweenProgress");
    RecognizerRun run;
    // Handling events inside the slot lets new output arrive before the current message is done
    // with. The script changes its progress value with each note, giving the slot many chances to
    // do so.
    QObject::connect(&run, &RecognizerRun::progressChanged,
                     [](int) { QCoreApplication::processEvents(); });
    ASSERT_TRUE(run.run(request()));
    QStringList expected;
    for (int i = 0; i < 200; ++i)
        expected.append(QStringLiteral("Info: n%1").arg(i));
    EXPECT_EQ(run.notes(), expected);
}

TEST_F(RecognizerRunTest, FailuresSayWhy) {
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"fail", "No speech found"},
        {"bare", "Rhubarb failed."},
        {"code", "Rhubarb failed (exit code 3)."},
        {"crash", ""},
    };
    // An empty expected message stands for an error of which only the beginning is checked, since
    // the code reported for a crash is not fixed here.
    for (const auto& [mode, message] : cases) {
        setMode(mode);
        RecognizerRun run;
        QString error;
        EXPECT_FALSE(run.run(request(), &error)) << mode.constData();
        if (!message.isEmpty()) {
            EXPECT_EQ(error, message);
        } else {
            EXPECT_TRUE(error.startsWith("Rhubarb failed (exit code")) << error.toStdString();
        }
    }
    // A failure message with exit code 0 is a success; a message read with
    // the next one keeps its own reason.
    setMode("reportedButFine");
    RecognizerRun fine;
    EXPECT_TRUE(fine.run(request()));
    EXPECT_EQ(fine.failureText(), "odd");

    // No cue file: the run ends well, reading the cues does not.
    QFile::remove(dir.filePath("out.dat"));
    setMode("nooutput");
    RecognizerRun quiet;
    EXPECT_TRUE(quiet.run(request()));
    QList<MouthCue> cues;
    QString error;
    EXPECT_FALSE(readMouthCues(dir.filePath("out.dat"), cues, &error));
    EXPECT_TRUE(error.startsWith("Unable to open Rhubarb output"));

    // The script still exists but may no longer be executed, so the failure comes from starting
    // it, unlike the empty path below, which has its own message.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner);
    RecognizerRun notExecutable;
    EXPECT_FALSE(notExecutable.run(request(), &error));
    EXPECT_EQ(error, "Failed to start Rhubarb.");

    RecognizerRun none;
    RecognizerRun::Request nothing = request();
    nothing.executable.clear();
    EXPECT_FALSE(none.run(nothing, &error));
    EXPECT_EQ(error, "Rhubarb executable not found.");
}

TEST_F(RecognizerRunTest, CancelEndsAHangingTool) {
    setMode("hang");
    RecognizerRun run;
    // The timer can fire only if run handles events while it waits. The limit of 10 s is well
    // under the script's 30 s sleep, so waiting for the script to end by itself would fail.
    QTimer::singleShot(300, &run, &RecognizerRun::cancel);
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_FALSE(run.run(request(), &error));
    EXPECT_EQ(error, "Lip sync was cancelled.");
    EXPECT_LT(clock.elapsed(), 10000);
}

// A tool that writes a line of 100 MB, or never ends its line, or logs
// without end, costs a bounded buffer: the line is left out with a note,
// the messages after it are still read.
TEST_F(RecognizerRunTest, EndlessMessagesAreCutAndNotesBounded) {
    const QString cut = QStringLiteral("Warning: a message longer than 64 KiB was left out.");
    struct Case {
        QByteArray mode;
        QString error, lastNote;
    };
    for (const Case& c : {Case{"longLine", "After the long line", cut},
                          Case{"endlessLine", "Rhubarb failed (exit code 1).", cut},
                          Case{"manyNotes", "Rhubarb failed (exit code 1).",
                               QStringLiteral("Warning: further notes were left out.")}}) {
        SCOPED_TRACE(c.mode.toStdString());
        setMode(c.mode);
        RecognizerRun run;
        QString error;
        EXPECT_FALSE(run.run(request(), &error));
        EXPECT_EQ(error, c.error);
        ASSERT_FALSE(run.notes().isEmpty());
        EXPECT_EQ(run.notes().last(), c.lastNote);
        // The one extra place is for the closing warning that further notes were left out.
        EXPECT_LE(run.notes().size(), RecognizerRun::maxNotes + 1);
    }
    // The cap is about a third of the 100,000,000 bytes written, so gathering the whole line
    // before dropping it would not fit. The single note expected is the warning about the cut.
    EXPECT_TRUE(runsAloneWithinMemory(32LL * 1024 * 1024, [this] {
        setMode("endlessLine");
        RecognizerRun run;
        return !run.run(request()) && run.notes().size() == 1;
    }));
}

// Whatever the tool beside the program writes on standard error, a failed
// run says why and its progress stays a percentage.
TEST_F(RecognizerRunTest, FuzzCorpusMessagesGiveAReasonAndAPercentage) {
    const auto inputs = fuzzCorpus("recognizer_messages");
    // An empty corpus would skip the loop and pass without testing anything.
    ASSERT_FALSE(inputs.isEmpty());
    // This mode copies the stderr file and exits with 1, so the run must fail whatever the bytes
    // say.
    setMode("replay");
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        writeFile(dir.filePath("rhubarb/stderr"), bytes);
        RecognizerRun run;
        QString error;
        EXPECT_FALSE(run.run(request(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_GE(run.progress(), 0);
        EXPECT_LE(run.progress(), 100);
        if (name == QLatin1String("seed-progress.txt")) {
            EXPECT_EQ(run.progress(), 100);
        }
        if (name == QLatin1String("seed-failure.txt")) {
            EXPECT_TRUE(error.startsWith("Could not read the WAV file")) << error.toStdString();
        }
    }
}

TEST(RecognizerLookup, OnlyProgramsBesideTheProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(findRhubarbExecutable(dir.path()), QString());
    // Permissions are set outright each time, so placing a name again as executable turns the same
    // file from ignored to found.
    const auto place = [&](const QString& name, bool executable) {
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        QFile::setPermissions(dir.filePath(name),
                              QFile::ReadOwner | QFile::WriteOwner |
                                  (executable ? QFile::ExeOwner : QFile::Permissions()));
    };
    // The recognizer's own program stays in place to the end, so each later result shows a
    // preference: an executable "rhubarb" wins over it, one that cannot be executed does not.
    place(ownRecognizerName(), true);
    EXPECT_EQ(findRhubarbExecutable(dir.path()), dir.filePath(ownRecognizerName()));
    place("rhubarb", false);
    EXPECT_EQ(findRhubarbExecutable(dir.path()), dir.filePath(ownRecognizerName()));
    place("rhubarb", true);
    EXPECT_EQ(findRhubarbExecutable(dir.path()), dir.filePath("rhubarb"));
    // The file must go first, since a folder of the same name is made next.
    QFile::remove(dir.filePath("rhubarb"));
    place("rhubarb/rhubarb", true);
    EXPECT_EQ(findRhubarbExecutable(dir.path()), dir.filePath("rhubarb/rhubarb"));
}

} // namespace
