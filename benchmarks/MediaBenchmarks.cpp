// The media writers and decoders.
//
// Targets, as ratios within one run (xRealTime: seconds of media handled per
// second of work):
// - Media/mp4Of240Frames1080p (ten seconds at 24 fps, no sound) reaches
//   xRealTime >= 1;
// - Media/decodeMp3ThreeMinutes (stereo, 44.1 kHz, to a WAV file) reaches
//   xRealTime >= 50.
#include "devices/AudioDecoder.h"
#include "devices/MfVideoExporter.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void realTime(benchmark::State& state, double seconds) {
    state.counters["xRealTime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void mp4Of240Frames1080p(benchmark::State& state) {
    const QTemporaryDir dir;
    // A frame with edges and flat areas, moving a little each frame.
    QImage frame(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        MfVideoExporter::Handle handle;
        if (!MfVideoExporter::start(handle, 1920, 1080, 24, QString(),
                                    dir.filePath(QStringLiteral("bench.mp4")))) {
            state.SkipWithError("the exporter did not start");
            return;
        }
        for (int n = 0; n < 240; ++n) {
            state.PauseTiming();
            frame.fill(Qt::white);
            QPainter painter(&frame);
            painter.fillRect(100 + n * 4, 300, 400, 400, Qt::darkCyan);
            painter.end();
            state.ResumeTiming();
            MfVideoExporter::addFrame(handle, frame);
        }
        MfVideoExporter::finish(handle);
    }
    realTime(state, 10.0);
}

void decodeMp3ThreeMinutes(benchmark::State& state) {
    const QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("bench.mp3"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=180"), QStringLiteral("-ac"),
                  QStringLiteral("2"), mp3});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeAudioToWav(mp3, dir.filePath(QStringLiteral("out.wav"))));
    realTime(state, 180.0);
}

} // namespace

BENCHMARK(mp4Of240Frames1080p)
    ->Name("Media/mp4Of240Frames1080p")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(decodeMp3ThreeMinutes)
    ->Name("Media/decodeMp3ThreeMinutes")
    ->Unit(benchmark::kMillisecond);
