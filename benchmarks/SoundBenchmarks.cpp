// The sound engine's whole-track passes.
//
// Targets, as ratios within one run (the xRealTime counter: seconds of sound
// handled per second of work):
// - Sound/resample48kTo44k (60 s of 48 kHz stereo) reaches xRealTime >= 20;
// - Sound/mix16Clips (16 clips into a 2-minute soundtrack) reaches
//   xRealTime >= 20;
// - Sound/processedTrackCached is at least 50x cheaper than
//   Sound/processedTrackBuilt (a 60 s clip with trim, speed, pan and fades);
// - Sound/chainPitchReverb (a 60 s stereo clip, pitch +5 and reverb) reaches
//   xRealTime >= 10, Sound/chainReverb (the same at neutral pitch) >= 200.
// - Sound/loadVoiceClip (a 4 s mono 22 kHz voice WAV put on the frame, as
//   the sound library's Load does: kept in the project, decoded, the clip
//   made with its undo step) takes at most 5x Sound/readVoiceWav (reading
//   the same file once): the library checks the file's headers, and the
//   clip reads the file once and hands its decoding to a worker.
// - Sound/previewWhileDecoding (the preview of a 3-minute clip asked right
//   after it was added, while a worker still decodes it) takes at most
//   0.01x Sound/decodeSong (reading the song into the working format, as
//   the worker does): the call never waits for the decode. Sound/previewDecoded
//   (the same preview once the sound is decoded) shows what starting it costs.
#include "audio/SceneSoundtrack.h"
#include "audio/SoundClipEffects.h"
#include "audio/TSoundOutputDevice.h"
#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackReaderWav.h"
#include "audio/TSoundTrackWriterWav.h"
#include "core/Director.h"
#include "core/Undo.h"
#include "sound/SoundService.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A working-format-like stereo tone, so the filter sees real values.
std::unique_ptr<TSoundTrack> tone(int rate, double seconds) {
    auto track = TSoundTrack::create(TSoundFormat{rate, 32, 2, true, 1}, int(rate * seconds));
    auto* samples = reinterpret_cast<qint32*>(track->buffer());
    for (int i = 0; i < track->sampleCount(); ++i) {
        const auto v = qint32(std::sin(i * 0.031) * 1.0e9);
        samples[2 * i] = v;
        samples[2 * i + 1] = -v;
    }
    return track;
}

void realTime(benchmark::State& state, double seconds) {
    state.counters["xRealTime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void resample48kTo44k(benchmark::State& state) {
    const auto source = tone(48000, 60.0);
    for (auto _ : state) {
        auto out = TSoundTrack::resample(*source, 44100);
        benchmark::DoNotOptimize(out->buffer());
    }
    realTime(state, 60.0);
}

// Sixteen clips of 30 s each, one every 6 s, over two minutes.
void mix16Clips(benchmark::State& state) {
    const double length = 120.0;
    std::vector<std::unique_ptr<TSoundTrack>> tracks;
    std::vector<SoundtrackClip> clips;
    for (int i = 0; i < 16; ++i) {
        tracks.push_back(tone(44100, 30.0));
        clips.push_back({tracks.back().get(), i * 6.0, 0.5});
    }
    for (auto _ : state) {
        auto mix = mixSceneSoundtrack(clips, length);
        benchmark::DoNotOptimize(mix->buffer());
    }
    realTime(state, length);
}

// A 60 s clip whose processing runs every step.
int sixtySecondClip(Director* hub) {
    hub->soundClips.clear();
    hub->sound().cacheSoundTrack(QStringLiteral("bench.wav"), tone(44100, 60.0));
    SoundKey key;
    key.soundFile = QStringLiteral("bench.wav");
    key.trimStart = 500;
    key.speed = 150;
    key.panStart = -50;
    key.panEnd = 50;
    key.fadeIn = 1000;
    key.fadeOut = 2000;
    return hub->soundClips.addClip(0, key);
}

void processedTrackBuilt(benchmark::State& state) {
    Director* hub = Director::instance();
    const int clip = sixtySecondClip(hub);
    const TSoundTrack* decoded = hub->sound().cachedSoundTrack(QStringLiteral("bench.wav"));
    const SoundEffectParams settings = buildSoundEffectParams(*hub->soundClips.findById(clip));
    for (auto _ : state)
        benchmark::DoNotOptimize(applySoundClipEffects(*decoded, settings));
    hub->soundClips.clear();
    hub->sound().reloadSoundTracks();
}

void chain(benchmark::State& state, int pitch) {
    const auto source = tone(44100, 60.0);
    SoundEffectParams settings;
    settings.pitch = pitch;
    settings.reverb = 30;
    settings.reverbDecay = 50;
    for (auto _ : state)
        benchmark::DoNotOptimize(applySoundClipEffects(*source, settings));
    realTime(state, 60.0);
}

void chainPitchReverb(benchmark::State& state) {
    chain(state, 5);
}

void chainReverb(benchmark::State& state) {
    chain(state, 0);
}

void processedTrackCached(benchmark::State& state) {
    Director* hub = Director::instance();
    const int clip = sixtySecondClip(hub);
    hub->sound().processedSoundTrack(clip);
    for (auto _ : state)
        benchmark::DoNotOptimize(hub->sound().processedSoundTrack(clip));
    hub->soundClips.clear();
    hub->sound().reloadSoundTracks();
}

// A WAV written once per run in a folder of its own: 16-bit, with the
// channels' interleaved samples given by `sample` from their index.
struct GeneratedWav {
    QTemporaryDir dir;
    QString path;
    GeneratedWav(const QString& name, int rate, int channels, int frames, double (*sample)(int)) {
        path = dir.filePath(name);
        auto track = TSoundTrack::create(TSoundFormat{rate, 16, channels, true, 1}, frames);
        auto* samples = reinterpret_cast<qint16*>(track->buffer());
        for (int i = 0; i < channels * track->sampleCount(); ++i)
            samples[i] = qint16(sample(i));
        TSoundTrackWriterWav(path).save(*track);
    }
};

// A spoken clip's size: four seconds of 16-bit mono at 22,050 Hz.
const QString& voicePath() {
    static GeneratedWav voice(QStringLiteral("voice.wav"), 22050, 1, 22050 * 4, [](int i) {
        return std::sin(i * 0.05) * std::sin(i * 0.0007) * 12000.0;
    });
    return voice.path;
}

// glibc serves a block above its mmap threshold with fresh pages from the
// kernel, and raises the threshold to the largest such block freed so far:
// the voice's 350 KB track cost its page faults early in a run and none once
// a long sound had been decoded, a 5x swing that said nothing of reading.
// Both sides of the voice pair start as a program does that has decoded a
// sound of some length.
void settleHeapAsAfterALongSound() {
    void* block = std::malloc(std::size_t(16) << 20);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

void readVoiceWav(benchmark::State& state) {
    settleHeapAsAfterALongSound();
    for (auto _ : state) {
        auto track = TSoundTrackReaderWav(voicePath()).load();
        if (!track)
            state.SkipWithError("the voice could not be read");
        benchmark::DoNotOptimize(track.get());
    }
}

void loadVoiceClip(benchmark::State& state) {
    Director* hub = Director::instance();
    settleHeapAsAfterALongSound();
    for (auto _ : state) {
        state.PauseTiming();
        hub->resetScene(1920, 1080);
        Undo::instance()->clear();
        state.ResumeTiming();
        // The library's check that the file is a WAV it reads, then the clip.
        if (!TSoundTrackReaderWav(voicePath()).shape() || !hub->sound().setSound(voicePath()))
            state.SkipWithError("the voice made no clip");
    }
    Undo::instance()->clear();
    hub->resetScene(1920, 1080);
}

// Three minutes of 16-bit stereo at 44.1 kHz, as a long song brought to WAV.
const QString& songPath() {
    static GeneratedWav song(QStringLiteral("song.wav"), 44100, 2, 44100 * 180,
                             [](int i) { return std::sin(i * 0.013) * 9000.0; });
    return song.path;
}

// A device that takes every track at once and plays nothing, so a preview
// costs what the sound service does, not a sound card.
class SilentOutput : public TSoundOutputDevice {
public:
    SilentOutput()
        : TSoundOutputDevice(nullptr) {}
    void stop() override { m_playing = false; }
    void discardQueue() override { m_playing = false; }
    qint64 processedUSecs() const override { return 0; }
    bool isPlaying() const override { return m_playing; }
    bool playSamples(const TSoundTrack&, qint64, qint64, bool, bool) override {
        return m_playing = true;
    }

private:
    bool m_playing = false;
};

// A new scene with the song on its first frame; its decode runs on a worker.
int addSong(Director* hub) {
    hub->sound().setSoundOutput(std::make_unique<SilentOutput>());
    hub->resetScene(1920, 1080);
    Undo::instance()->clear();
    if (!hub->sound().setSound(songPath()) || hub->soundClips.clips.empty())
        return -1;
    return hub->soundClips.clips.front().id;
}

void waitUntilDecoded(Director* hub, int clip) {
    while (!hub->sound().processedSoundTrackIfDecoded(clip))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

void decodeSong(benchmark::State& state) {
    Director* hub = Director::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(hub->sound().loadSoundTrack(songPath()));
}

void previewWhileDecoding(benchmark::State& state) {
    Director* hub = Director::instance();
    for (auto _ : state) {
        state.PauseTiming();
        const int clip = addSong(hub);
        if (clip < 0)
            state.SkipWithError("the song made no clip");
        state.ResumeTiming();
        hub->sound().previewSoundClip(clip);
        state.PauseTiming();
        waitUntilDecoded(hub, clip);
        hub->sound().stopFrameSoundPreview();
        state.ResumeTiming();
    }
    Undo::instance()->clear();
    hub->resetScene(1920, 1080);
    hub->sound().setSoundOutput(nullptr);
}

void previewDecoded(benchmark::State& state) {
    Director* hub = Director::instance();
    const int clip = addSong(hub);
    if (clip < 0)
        state.SkipWithError("the song made no clip");
    waitUntilDecoded(hub, clip);
    for (auto _ : state) {
        hub->sound().previewSoundClip(clip);
        state.PauseTiming();
        hub->sound().stopFrameSoundPreview();
        state.ResumeTiming();
    }
    Undo::instance()->clear();
    hub->resetScene(1920, 1080);
    hub->sound().setSoundOutput(nullptr);
}

} // namespace

BENCHMARK(decodeSong)->Name("Sound/decodeSong")->Unit(benchmark::kMillisecond);
// A fixed count: the untimed decode between calls is what takes long.
BENCHMARK(previewWhileDecoding)
    ->Name("Sound/previewWhileDecoding")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(previewDecoded)
    ->Name("Sound/previewDecoded")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(readVoiceWav)->Name("Sound/readVoiceWav")->Unit(benchmark::kMillisecond);
BENCHMARK(loadVoiceClip)->Name("Sound/loadVoiceClip")->Unit(benchmark::kMillisecond);
BENCHMARK(resample48kTo44k)->Name("Sound/resample48kTo44k")->Unit(benchmark::kMillisecond);
BENCHMARK(mix16Clips)->Name("Sound/mix16Clips")->Unit(benchmark::kMillisecond);
BENCHMARK(processedTrackBuilt)->Name("Sound/processedTrackBuilt")->Unit(benchmark::kMillisecond);
BENCHMARK(processedTrackCached)->Name("Sound/processedTrackCached");
BENCHMARK(chainPitchReverb)->Name("Sound/chainPitchReverb")->Unit(benchmark::kMillisecond);
BENCHMARK(chainReverb)->Name("Sound/chainReverb")->Unit(benchmark::kMillisecond);
