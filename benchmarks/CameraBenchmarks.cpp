// Targets (each measured in one run):
// - Camera/slowCallStall/<call> (a DSLR, the fake behind the driver's
//   interface, whose one kind of call takes 2 s: opening the session, writing
//   a setting, pressing the shutter, handing over a file): the GUI thread's
//   longest stall between ticks of a 10 ms timer while the camera works is at
//   most 50 ms. Counters: longestStallMs, and stallOverCall (that stall over
//   the 2 s the camera took), both for the worst iteration.
#include "../tests/FakeCameras.h"

#include "devices/Canon.h"
#include "stopmotion/StopMotion.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSlowMs = 2000;

QByteArray smallJpeg() {
    QImage image(640, 426, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

void slowCallStall(benchmark::State& state, const char* slowCall) {
    QTemporaryDir dir;
    Canon& canon = Canon::instance();
    auto owned = std::make_unique<FakeDslrSdk>();
    FakeDslrSdk* fake = owned.get();
    fake->files["IMG_0001.JPG"] = smallJpeg();
    canon.setSdk(std::move(owned));
    StopMotion* engine = StopMotion::instance();
    engine->tempJpgPath = dir.filePath(QStringLiteral("temp.jpg"));
    engine->tempRawBase = dir.filePath(QStringLiteral("temp."));
    canon.searchCameras();
    canon.waitForCalls();
    canon.connectCamera(0);
    canon.waitForCalls();
    if (!canon.connectionOpen)
        state.SkipWithError("the fake camera did not connect");
    // One file of a RAW + JPEG pair: written, but no shot is announced.
    canon.imageQualityText = QStringLiteral("RAW + Large Fine Jpeg");
    const std::map<std::string, std::function<void()>> calls = {
        {"openSession", [&canon] { canon.connectCamera(0); }},
        {"setProperty", [&canon] { canon.setAperture(QStringLiteral("5.6")); }},
        {"sendCommand", [&canon] { canon.takePicture(); }},
        {"downloadItem",
         [&canon] {
             canon.downloadImage({"/", "IMG_0001.JPG", 0});
         }},
    };
    const std::function<void()>& call = calls.at(slowCall);
    fake->delayMs = {{slowCall, kSlowMs}};
    qint64 worstStall = 0;
    qint64 worstCall = 1;
    for (auto _ : state) {
        qint64 longest = 0;
        QElapsedTimer sinceTick, clock;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longest = std::max(longest, sinceTick.restart()); });
        clock.start();
        sinceTick.start();
        ticker.start(10);
        call();
        // The call's own time on the GUI thread counts as a stall too.
        longest = std::max(longest, sinceTick.elapsed());
        QEventLoop answered;
        QObject::connect(&canon, &Canon::busyChanged, &answered, [&answered](const QString& now) {
            if (now.isEmpty())
                answered.quit();
        });
        if (canon.busy())
            answered.exec();
        ticker.stop();
        if (longest > worstStall) {
            worstStall = longest;
            worstCall = clock.elapsed();
        }
    }
    fake->delayMs.clear();
    state.counters["longestStallMs"] = double(worstStall);
    state.counters["stallOverCall"] = double(worstStall) / double(worstCall);
    canon.setSdk(createGphotoSdk());
}

BENCHMARK_CAPTURE(slowCallStall, openSession, "openSession")
    ->Name("Camera/slowCallStall/openSession")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(slowCallStall, setProperty, "setProperty")
    ->Name("Camera/slowCallStall/setProperty")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(slowCallStall, sendCommand, "sendCommand")
    ->Name("Camera/slowCallStall/sendCommand")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(slowCallStall, downloadItem, "downloadItem")
    ->Name("Camera/slowCallStall/downloadItem")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
