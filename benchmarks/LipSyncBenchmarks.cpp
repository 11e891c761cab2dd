// The program's own lip-sync recognizer, and writing recognised cues.
//
// Targets, as ratios within one run:
// - timeOverClip (seconds of work per second of speech, process start
//   included) at most 1.0 on a ten-second espeak-ng clip, both for
//   LipSync/recognizeTenSeconds (phones heard without a script) and
//   LipSync/alignTenSecondsScript (the clip's script placed on it).
// - LipSync/generatedMouthOver2400Frames at most 2x
//   LipSync/mouthsOf2400Frames: writing the keys costs little beside
//   drawing the mouths themselves.
#include "audio/TSoundTrack.h"
#include "core/Director.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "lipsync/GeneratedMouth.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/MouthCues.h"
#include "lipsync/MouthTiming.h"
#include "lipsync/RecognizerRun.h"
#include "sound/SoundService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const char* const tenSecondsOfSpeech =
    "The quick brown fox jumps over the lazy dog while my mother bakes a pie, and we all wait by "
    "the window for the rain to stop so we can walk to the old mill by the river.";

void recognizeTenSeconds(benchmark::State& state, bool withScript) {
    const QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    QProcess speak;
    // About ten seconds of speech at espeak-ng's default rate.
    speak.start(QStringLiteral("espeak-ng"),
                {QStringLiteral("-w"), wav, QString::fromLatin1(tenSecondsOfSpeech)});
    if (!speak.waitForFinished(60000) || speak.exitCode() != 0) {
        state.SkipWithError("espeak-ng did not make the clip");
        return;
    }
    const double seconds = double(QFile(wav).size() - 44) / (22050 * 2);
    // The benchmarks live one folder below the program.
    const QString recognizer = QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("../") + ownRecognizerName());
    const QString script = withScript ? QString::fromLatin1(tenSecondsOfSpeech) : QString();
    for (auto _ : state) {
        RecognizerRun run;
        QString error;
        if (!run.run({recognizer, wav, dir.filePath(QStringLiteral("cues.dat")), 24, script, false},
                     &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["timeOverClip"] =
        benchmark::Counter(seconds * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr int lipSyncFrames = 2400;

// A cue every six frames, cycling through the classic shapes, as the
// recognizer writes them for the whole sound (its frames counted from 1).
QList<MouthCue> cuesOverTheSound() {
    const char* shapes[] = {"rest", "ai", "e", "o", "u", "mbp", "fv", "l", "wq", "etc"};
    QList<MouthCue> cues;
    for (int frame = 1, i = 0; frame <= lipSyncFrames + 1; frame += 6, ++i)
        cues.append({frame, QString::fromLatin1(shapes[i % 10])});
    cues.append({lipSyncFrames + 1, QStringLiteral("rest")});
    return cues;
}

// One figure whose second segment is the mouth, keyed at frame 0, and a
// silent sound of the scene's 2,400 frames.
int mouthScene(Director* hub) {
    hub->resetScene(1920, 1080);
    Figure figure;
    figure.id = 1;
    figure.setLocation(QPointF(400, 300));
    for (int id : {1, 2}) {
        Segment segment;
        segment.id = id;
        segment.length = 60.0;
        segment.angle = 0.0;
        segment.updateVector();
        figure.segments.push_back(segment);
    }
    hub->layers[0].frames[0].figures = {figure};
    hub->currentLayer = 0;
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;
    const int samples = int(std::llround(lipSyncFrames * 44100.0 / hub->fps));
    hub->sound().cacheSoundTrack(QStringLiteral("lipsync-bench.wav"),
                                 TSoundTrack::create(TSoundFormat{}, samples));
    SoundKey key;
    key.soundFile = QStringLiteral("lipsync-bench.wav");
    return hub->soundClips.addClip(0, key);
}

void generatedMouthOver2400Frames(benchmark::State& state) {
    Director* hub = Director::instance();
    const int clip = mouthScene(hub);
    const QList<MouthCue> cues = cuesOverTheSound();
    const MouthLook look;
    for (auto _ : state) {
        QString error;
        if (!hub->lipSync().applyLipSyncToGeneratedMouth(cues, false, clip, 0, 1, look, 1,
                                                         &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.PauseTiming();
        Undo::instance()->undoIt();
        // Each take starts as the first does, with nothing to redo: else the
        // next apply would be timed dropping the 2,400 keys the undo kept.
        Undo::instance()->clear();
        state.ResumeTiming();
    }
    hub->soundClips.clear();
}

void mouthsOf2400Frames(benchmark::State& state) {
    std::vector<std::pair<int, CartoonMouth>> timed;
    for (const MouthCue& cue : cuesOverTheSound()) {
        CartoonMouth pose;
        if (shapePose(cue.shape == QLatin1String("etc") ? QStringLiteral("other") : cue.shape,
                      &pose))
            timed.emplace_back(cue.frame - 1, pose);
    }
    const MouthLook look;
    for (auto _ : state)
        for (const CartoonMouth& pose : mouthPosesByFrame(timed, 0, lipSyncFrames, 1))
            benchmark::DoNotOptimize(buildGeneratedMouthStrokes(1, pose, look, 60.0));
}

} // namespace

BENCHMARK(generatedMouthOver2400Frames)
    ->Name("LipSync/generatedMouthOver2400Frames")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(mouthsOf2400Frames)->Name("LipSync/mouthsOf2400Frames")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeTenSeconds, withoutScript, false)
    ->Name("LipSync/recognizeTenSeconds")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(recognizeTenSeconds, withScript, true)
    ->Name("LipSync/alignTenSecondsScript")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
