// The program's own lip-sync recognizer.
//
// Target, as a ratio within one run (xRealTime: seconds of speech heard per
// second of work): LipSync/recognizeTenSeconds (a ten-second espeak-ng clip,
// process start included) reaches xRealTime >= 3.
#include "lipsync/RecognizerRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void recognizeTenSeconds(benchmark::State& state) {
    const QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    QProcess speak;
    // About ten seconds of speech at espeak-ng's default rate.
    speak.start(QStringLiteral("espeak-ng"),
                {QStringLiteral("-w"), wav,
                 QStringLiteral("The quick brown fox jumps over the lazy dog while my mother bakes "
                                "a pie, and we all wait by the window for the rain to stop so we "
                                "can walk to the old mill by the river.")});
    if (!speak.waitForFinished(60000) || speak.exitCode() != 0) {
        state.SkipWithError("espeak-ng did not make the clip");
        return;
    }
    const double seconds = double(QFile(wav).size() - 44) / (22050 * 2);
    // The benchmarks live one folder below the program.
    const QString recognizer = QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("../") + ownRecognizerName());
    for (auto _ : state) {
        RecognizerRun run;
        QString error;
        if (!run.run({recognizer, wav, dir.filePath(QStringLiteral("cues.dat")), 24, {}, false},
                     &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["xRealTime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(recognizeTenSeconds)
    ->Name("LipSync/recognizeTenSeconds")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
