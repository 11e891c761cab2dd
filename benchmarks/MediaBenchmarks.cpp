// The media writers and decoders.
//
// Targets, as ratios within one run (xRealTime: seconds of media handled per
// second of work):
// - Media/mp4Of240Frames1080p (ten seconds at 24 fps, no sound) reaches
//   xRealTime >= 1;
// - Media/decodeMp3ThreeMinutes (stereo, 44.1 kHz, to a WAV file) reaches
//   xRealTime >= 50;
// - Media/nv12ToBgra1080p takes at most twice Media/copyBgra1080p (a plain
//   copy of the converted frame's bytes);
// - Media/mp4OfTwelvePngs1080p (the export of a 12-frame short at 12 fps
//   with a second of sound, from its PNG frames) takes at most twice
//   Media/ffmpegMp4OfTwelvePngs1080p, ffmpeg's own command line encoding the
//   same PNGs and sound with the same settings (H.264 High, preset fast
//   with no B-frames, one reference and no look-ahead, the same bit rate,
//   yuv420p, AAC at 128 kbit/s).
// - Media/loadMp3ThirtyMinutes (stereo, 44.1 kHz, decoded to a WAV file and
//   read as a working-format track, as the audio library loads it) reports
//   peakOverTrack = the growth of the peak resident memory over the load /
//   the final track's bytes, of at most 1.2.
// - Media/mp4Of120Frames1080p, the whole MP4 export of 120 frames of a
//   1920 x 1080 scene of discs and strokes (no sound), renders and encodes
//   side by side: it takes at most 1.2x the longer of
//   Media/renderOf120Frames1080p (rendering those frames alone) and
//   Media/encodeOf120Frames1080p (our encoder alone on the same frames).
//   Media/mp4AgainstStagesOf120Frames1080p times the three in rounds, one
//   after the other, and states overLongerStage (that ratio, median of the
//   rounds) and overFfmpeg (the export over ffmpeg's command line in the
//   same rounds), with each side's CPU time in the rounds (renderCpuMs,
//   encodeCpuMs, mp4CpuMs, ffmpegCpuMs): the export cannot take less than
//   renderCpuMs + encodeCpuMs spread over the cores the machine has free. On a
//   machine with a GPU the export takes at most 1.5x
//   Media/ffmpegMp4Of120RawFrames1080p, ffmpeg's command line encoding the
//   same frames from raw BGRA pixels with the same settings. Each reports
//   cpuMs, the CPU time of all the process's threads (ffmpeg's, for
//   ffmpeg): where the machine has no cores to spare, the export cannot
//   take less than the CPU of both stages allows. These run on a
//   real GL canvas (under an X display; skipped without OpenGL). Under
//   Mesa's software rasteriser (llvmpipe, as under Xvfb) the renders' GPU
//   work runs on the CPU beside the encoder's threads, and clearing and
//   resolving the 4-sample 1080p target costs more than drawing the scene
//   into it, so there the export falls short of the ffmpeg ratio.
#include "ShownCanvas.h"

#include "audio/TSoundTrack.h"
#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/ExportServices.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "devices/AudioDecoder.h"
#include "devices/MfVideoExporter.h"
#include "devices/WebcamFrames.h"
#include "geometry/Utilities.h"
#include "io/ExportSettings.h"
#include "model/Figure.h"
#include "model/Layer.h"
#include "reference/StrokeGrid.h"
#include "render/StandaloneRender.h"
#include "sound/SoundService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// The CPU time of every thread of this process, of the calling thread, or of
// its waited-for children.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + 1e-6 * double(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Reports the CPU time per iteration from its construction to its end.
class CpuCounter {
public:
    CpuCounter(benchmark::State& state, int who = RUSAGE_SELF)
        : m_state(state)
        , m_who(who)
        , m_start(cpuSeconds(who)) {}
    ~CpuCounter() {
        m_state.counters["cpuMs"] =
            1000.0 * (cpuSeconds(m_who) - m_start) /
            double(std::max<benchmark::IterationCount>(1, m_state.iterations()));
    }
    CpuCounter(const CpuCounter&) = delete;
    CpuCounter& operator=(const CpuCounter&) = delete;

private:
    benchmark::State& m_state;
    int m_who;
    double m_start;
};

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

// A stereo 440 Hz tone of the given length as an MP3, made by ffmpeg's LAME.
bool makeToneMp3(const QString& path, int seconds) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                  QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                  QStringLiteral("libmp3lame"), path});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

void decodeMp3ThreeMinutes(benchmark::State& state) {
    const QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("bench.mp3"));
    if (!makeToneMp3(mp3, 180)) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeAudioToWav(mp3, dir.filePath(QStringLiteral("out.wav"))));
    realTime(state, 180.0);
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when unread.
qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return -1;
}

// Peak resident memory counts from here on.
bool resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

void loadMp3ThirtyMinutes(benchmark::State& state) {
    const QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("long.mp3"));
    if (!makeToneMp3(mp3, 1800)) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    double track = 0.0;
    double growth = 0.0;
    for (auto _ : state) {
        const QString wav = dir.filePath(QStringLiteral("long.wav"));
        QFile::remove(wav);
        if (!resetPeakMemory()) {
            state.SkipWithError("the peak resident memory cannot be reset");
            return;
        }
        const qint64 before = statusBytes("VmRSS");
        std::unique_ptr<TSoundTrack> loaded;
        if (decodeAudioToWav(mp3, wav))
            loaded = Director::instance()->sound().loadSoundTrack(wav);
        if (!loaded) {
            state.SkipWithError("the MP3 did not load");
            return;
        }
        growth = double(statusBytes("VmHWM") - before);
        track = double(loaded->sampleSize()) * loaded->sampleCount();
    }
    state.counters["trackMB"] = track / 1e6;
    state.counters["peakGrowthMB"] = growth / 1e6;
    state.counters["peakOverTrack"] = track > 0.0 ? growth / track : 0.0;
}

// A camera frame of 1080p: luma ramps, chroma in bands.
std::vector<unsigned char> nv12Frame1080p() {
    std::vector<unsigned char> frame(std::size_t(1920) * 1080 * 3 / 2);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>(i * 7 / 1920);
    return frame;
}

void nv12ToBgra1080p(benchmark::State& state) {
    const std::vector<unsigned char> frame = nv12Frame1080p();
    const SampleFormat format{WebcamPixelFormat::Nv12, 1920, 1080, 1920};
    for (auto _ : state)
        benchmark::DoNotOptimize(convertSample(frame.data(), qsizetype(frame.size()), format));
}

void copyBgra1080p(benchmark::State& state) {
    const std::vector<unsigned char> source(std::size_t(1920) * 1080 * 4, 0x80);
    for (auto _ : state) {
        QImage copy(1920, 1080, QImage::Format_ARGB32);
        std::memcpy(copy.bits(), source.data(), source.size());
        benchmark::DoNotOptimize(copy);
    }
}

// Twelve 1080p PNG frames of a moving block and a second of stereo sound,
// written once for both sides of the comparison.
struct TwelvePngs {
    QTemporaryDir dir;
    bool ready = false;
    TwelvePngs() {
        QImage frame(1920, 1080, QImage::Format_RGB32);
        for (int n = 0; n < 12; ++n) {
            frame.fill(QColor(48, 160, 80));
            QPainter painter(&frame);
            painter.fillRect(100 + n * 60, 300, 400, 400, QColor(230, 170, 40));
            painter.drawEllipse(QPoint(1400, 500 - n * 10), 150, 150);
            painter.end();
            if (!frame.save(png(n)))
                return;
        }
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=330:duration=1", "-ac",
                      "2", "-ar", "44100", wav()});
        ready = ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    }
    QString png(int n) const {
        return dir.filePath(QStringLiteral("frame_%1.png").arg(n + 1, 4, 10, QLatin1Char('0')));
    }
    QString wav() const { return dir.filePath(QStringLiteral("sound.wav")); }
    QString out(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

const TwelvePngs& twelvePngs() {
    static const TwelvePngs pngs;
    return pngs;
}

void mp4OfTwelvePngs1080p(benchmark::State& state) {
    const TwelvePngs& pngs = twelvePngs();
    if (!pngs.ready) {
        state.SkipWithError("the frames or the sound could not be made");
        return;
    }
    for (auto _ : state) {
        MfVideoExporter::Handle handle;
        if (!MfVideoExporter::start(handle, 1920, 1080, 12, pngs.wav(), pngs.out("ours.mp4"))) {
            state.SkipWithError("the exporter did not start");
            return;
        }
        for (int n = 0; n < 12; ++n)
            MfVideoExporter::addFrame(handle, QImage(pngs.png(n)));
        MfVideoExporter::finish(handle);
    }
}

void ffmpegMp4OfTwelvePngs1080p(benchmark::State& state) {
    const TwelvePngs& pngs = twelvePngs();
    if (!pngs.ready) {
        state.SkipWithError("the frames or the sound could not be made");
        return;
    }
    const QString bitRate = QString::number(videoBitrateFor(1920, 1080, 12));
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v",
                      "error",
                      "-y",
                      "-framerate",
                      "12",
                      "-i",
                      QDir(pngs.dir.path()).filePath(QStringLiteral("frame_%04d.png")),
                      "-i",
                      pngs.wav(),
                      "-c:v",
                      "libx264",
                      "-profile:v",
                      "high",
                      "-preset",
                      "fast",
                      "-bf",
                      "0",
                      "-refs",
                      "1",
                      "-rc-lookahead",
                      "0",
                      "-b:v",
                      bitRate,
                      "-pix_fmt",
                      "yuv420p",
                      "-c:a",
                      "aac",
                      "-b:a",
                      "128k",
                      "-shortest",
                      pngs.out("theirs.mp4")});
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
            state.SkipWithError("ffmpeg did not encode the frames");
            return;
        }
    }
}

// 120 frames of a 1920 x 1080 scene, one key per frame: fifty discs and a
// figure of 200 strokes move across it, as a cut-out animation's figures do
// (the strokes keep their shape, so their meshes are built once).
Layer discsAndStrokes() {
    const StrokeGrid strokes{.count = 200,
                             .columns = 20,
                             .spacing = {60, 30},
                             .cp1 = {15, 20},
                             .cp2 = {35, -20},
                             .end = {50, 0},
                             .startPressure = 0.5,
                             .colour = [](int i) { return QColor(20 + i % 200, 60, 120); }};
    Layer layer;
    for (int n = 0; n < 120; ++n) {
        Frame key;
        for (int i = 0; i < 50; ++i) {
            Segment disc;
            disc.id = 1;
            disc.type = Segment::Ellipse;
            disc.dy = 90;
            disc.updateAngleAndLength();
            disc.filled = true;
            disc.thickness = 0;
            disc.setFillColor(QColor(40 + 4 * i, 90, 200));
            Figure figure;
            figure.id = i + 1;
            figure.location = QPointF(-800 + 160 * (i % 10) + 4 * n, -400 + 180 * (i / 10));
            figure.setColor(QColor(40 + 4 * i, 90, 200));
            figure.segments = {disc};
            figure.segments.front().shape = Utilities::instance().segmentPath(figure, disc);
            key.figures.push_back(figure);
        }
        key.figures.push_back(strokeGridFigure(100, QPointF(-600 + 3 * n, -300), strokes));
        layer.frames[n] = key;
    }
    return layer;
}

// The Director on the shown canvas and a renderer of its own, as the
// program's, with the 120-frame scene, and back on the previous canvas
// afterwards.
class ExportScene {
public:
    explicit ExportScene(Viewer& viewer)
        : m_hub(*Director::instance())
        , m_previous(m_hub.viewer)
        , m_render(&m_hub) {
        m_hub.viewer = &viewer;
        m_hub.exports().installRender(&m_render);
        m_hub.resetScene(1920, 1080);
        m_hub.layers = {discsAndStrokes()};
        m_hub.fps = 24;
        tellSceneFramesChanged();
    }
    ~ExportScene() {
        m_hub.exports().installRender(nullptr);
        m_hub.viewer = m_previous;
    }
    ExportScene(const ExportScene&) = delete;
    ExportScene& operator=(const ExportScene&) = delete;

private:
    Director& m_hub;
    QPointer<Viewer> m_previous;
    StandaloneRender m_render;
};

constexpr int kExportFrames = 120;

// One render of every frame as the export renders them: queued, each read
// back while the next one renders.
void renderExportFrames() {
    const ExportRenderState rendering(*Director::instance());
    OffscreenRender* render = Director::instance()->exports().offscreen();
    render->setExportScale(1.0);
    const std::function<void(const QImage&)> drop = [](const QImage& picture) {
        benchmark::DoNotOptimize(picture.constBits());
    };
    for (int frame = 0; frame < kExportFrames; ++frame)
        render->queueExportFrame(frame, true, false, true, drop);
    render->waitForQueuedExportFrames();
}

void renderOf120Frames1080p(benchmark::State& state) {
    Viewer* viewer = shownCanvasOrSkip(state);
    if (!viewer)
        return;
    const ExportScene scene(*viewer);
    const CpuCounter cpu(state);
    for (auto _ : state)
        renderExportFrames();
}

// The whole export of the scene to an MP4 file, its result box closed as
// soon as it shows.
class SceneVideoExport {
public:
    SceneVideoExport() {
        m_settings.format = ExportSettings::Video;
        m_settings.preset = ExportSettings::Scene;
        m_settings.destination = m_dir.filePath(QStringLiteral("whole.mp4"));
        QObject::connect(&m_answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(QMessageBox::Ok);
        });
        m_answer.start(1);
    }
    void run() const { Director::instance()->exports().runAnimationExport(m_settings); }
    bool written() const { return QFileInfo(m_settings.destination).size() > 0; }

private:
    QTemporaryDir m_dir;
    ExportSettings m_settings;
    QTimer m_answer;
};

void mp4Of120Frames1080p(benchmark::State& state) {
    Viewer* viewer = shownCanvasOrSkip(state);
    if (!viewer)
        return;
    const ExportScene scene(*viewer);
    const SceneVideoExport video;
    const CpuCounter cpu(state);
    for (auto _ : state)
        video.run();
    if (!video.written())
        state.SkipWithError("no video was written");
}

// The same 120 frames as rendered for export, as raw BGRA in one file,
// written once for the encoder and ffmpeg sides.
struct RawFrames {
    QTemporaryDir dir;
    bool ready = false;
    // The encoder's threads in the export beside these renders.
    int encoderThreads = 0;
    RawFrames() {
        Viewer* viewer = shownCanvas();
        if (!viewer)
            return;
        const ExportScene scene(*viewer);
        const ExportRenderState rendering(*Director::instance());
        Director::instance()->exports().offscreen()->setExportScale(1.0);
        QFile raw(path());
        if (!raw.open(QIODevice::WriteOnly))
            return;
        for (int frame = 0; frame < kExportFrames; ++frame) {
            const QImage image = Director::instance()
                                     ->exports()
                                     .offscreen()
                                     ->renderExportFrame(frame, true, false, true)
                                     .convertToFormat(QImage::Format_RGB32);
            if (image.size() != QSize(1920, 1080) ||
                raw.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) !=
                    image.sizeInBytes())
                return;
        }
        encoderThreads = encoderThreadsBeside(*Director::instance()->exports().offscreen());
        ready = true;
    }
    QString path() const { return dir.filePath(QStringLiteral("frames.bgra")); }

    // Our encoder on the frames, on the threads the export gives it, read
    // from the file between `pause` and `resume` so that the reads stay out
    // of the time; false when a frame could not be read or encoded.
    bool encode(const std::function<void()>& pause, const std::function<void()>& resume) const {
        QFile raw(path());
        if (!ready || !raw.open(QIODevice::ReadOnly))
            return false;
        QImage image(1920, 1080, QImage::Format_RGB32);
        MfVideoExporter::Handle handle;
        if (!MfVideoExporter::start(handle, 1920, 1080, 24, QString(),
                                    dir.filePath(QStringLiteral("ours.mp4")), nullptr,
                                    encoderThreads))
            return false;
        for (int frame = 0; frame < kExportFrames; ++frame) {
            pause();
            const bool read = raw.read(reinterpret_cast<char*>(image.bits()),
                                       image.sizeInBytes()) == image.sizeInBytes();
            resume();
            if (!read || !MfVideoExporter::addFrame(handle, image))
                return false;
        }
        return MfVideoExporter::finish(handle);
    }
};

const RawFrames& rawExportFrames() {
    static const RawFrames frames;
    return frames;
}

void encodeOf120Frames1080p(benchmark::State& state) {
    const RawFrames& frames = rawExportFrames();
    if (!frames.ready) {
        state.SkipWithError("the frames could not be rendered");
        return;
    }
    const CpuCounter cpu(state);
    for (auto _ : state) {
        if (!frames.encode([&state] { state.PauseTiming(); }, [&state] { state.ResumeTiming(); })) {
            state.SkipWithError("a frame could not be encoded");
            return;
        }
    }
}

// ffmpeg's command line encoding the raw frames with our settings.
bool ffmpegEncode(const RawFrames& frames) {
    const QString bitRate = QString::number(videoBitrateFor(1920, 1080, 24));
    const QString out = QDir(frames.dir.path()).filePath(QStringLiteral("theirs.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v",          "error", "-y",        "-f",         "rawvideo", "-pix_fmt",
                  "bgra",        "-s",    "1920x1080", "-framerate", "24",       "-i",
                  frames.path(), "-c:v",  "libx264",   "-profile:v", "high",     "-preset",
                  "fast",        "-bf",   "0",         "-refs",      "1",        "-rc-lookahead",
                  "0",           "-b:v",  bitRate,     "-pix_fmt",   "yuv420p",  out});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

void ffmpegMp4Of120RawFrames1080p(benchmark::State& state) {
    const RawFrames& frames = rawExportFrames();
    if (!frames.ready) {
        state.SkipWithError("the frames could not be rendered");
        return;
    }
    const CpuCounter cpu(state, RUSAGE_CHILDREN);
    for (auto _ : state) {
        if (!ffmpegEncode(frames)) {
            state.SkipWithError("ffmpeg did not encode the frames");
            return;
        }
    }
}

// The export against its longer stage and against ffmpeg, in rounds of
// render alone, encode alone, the whole export and ffmpeg, one after the
// other, so that a change in the machine's other work between the single
// benchmarks above does not read as the export's cost. Each round gives its
// ratios; the medians are reported.
void mp4AgainstStagesOf120Frames1080p(benchmark::State& state) {
    Viewer* viewer = shownCanvasOrSkip(state);
    const RawFrames& frames = rawExportFrames();
    if (!viewer)
        return;
    if (!frames.ready) {
        state.SkipWithError("the frames could not be rendered");
        return;
    }
    const ExportScene scene(*viewer);
    const SceneVideoExport video;
    std::vector<double> renders;
    std::vector<double> encodes;
    std::vector<double> exports;
    std::vector<double> theirs;
    std::vector<double> ratios;
    std::vector<double> againstFfmpeg;
    // The CPU milliseconds each side took in the rounds: this process's for
    // ours, the waited-for children's for ffmpeg.
    double renderCpu = 0;
    double encodeCpu = 0;
    double exportCpu = 0;
    double ffmpegCpu = 0;
    const auto cpuSince = [](double& total, int who, double from) {
        total += 1000.0 * (cpuSeconds(who) - from);
    };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        double cpu = cpuSeconds(RUSAGE_SELF);
        renderExportFrames();
        renders.push_back(double(clock.nsecsElapsed()) * 1e-6);
        cpuSince(renderCpu, RUSAGE_SELF, cpu);

        qint64 reading = 0;
        qint64 readFrom = 0;
        // The reads run on this thread: their CPU stays out as their time does.
        double readCpu = 0;
        double readCpuFrom = 0;
        clock.restart();
        cpu = cpuSeconds(RUSAGE_SELF);
        const bool encoded = frames.encode(
            [&] {
                readFrom = clock.nsecsElapsed();
                readCpuFrom = cpuSeconds(RUSAGE_THREAD);
            },
            [&] {
                reading += clock.nsecsElapsed() - readFrom;
                readCpu += cpuSeconds(RUSAGE_THREAD) - readCpuFrom;
            });
        encodes.push_back(double(clock.nsecsElapsed() - reading) * 1e-6);
        cpuSince(encodeCpu, RUSAGE_SELF, cpu + readCpu);

        clock.restart();
        cpu = cpuSeconds(RUSAGE_SELF);
        video.run();
        exports.push_back(double(clock.nsecsElapsed()) * 1e-6);
        cpuSince(exportCpu, RUSAGE_SELF, cpu);

        clock.restart();
        cpu = cpuSeconds(RUSAGE_CHILDREN);
        const bool ffmpeg = ffmpegEncode(frames);
        theirs.push_back(double(clock.nsecsElapsed()) * 1e-6);
        cpuSince(ffmpegCpu, RUSAGE_CHILDREN, cpu);
        if (!encoded || !video.written() || !ffmpeg) {
            state.SkipWithError("a side could not encode the frames, or wrote no video");
            return;
        }
        ratios.push_back(exports.back() / std::max(renders.back(), encodes.back()));
        againstFfmpeg.push_back(exports.back() / theirs.back());
    }
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    state.counters["renderMs"] = median(renders);
    state.counters["encodeMs"] = median(encodes);
    state.counters["mp4Ms"] = median(exports);
    state.counters["ffmpegMs"] = median(theirs);
    state.counters["overLongerStage"] = median(ratios);
    state.counters["overFfmpeg"] = median(againstFfmpeg);
    const double rounds = double(std::max<std::size_t>(1, renders.size()));
    state.counters["renderCpuMs"] = renderCpu / rounds;
    state.counters["encodeCpuMs"] = encodeCpu / rounds;
    state.counters["mp4CpuMs"] = exportCpu / rounds;
    state.counters["ffmpegCpuMs"] = ffmpegCpu / rounds;
}

} // namespace

BENCHMARK(nv12ToBgra1080p)->Name("Media/nv12ToBgra1080p")->Unit(benchmark::kMillisecond);
BENCHMARK(copyBgra1080p)->Name("Media/copyBgra1080p")->Unit(benchmark::kMillisecond);
BENCHMARK(mp4Of240Frames1080p)
    ->Name("Media/mp4Of240Frames1080p")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(decodeMp3ThreeMinutes)
    ->Name("Media/decodeMp3ThreeMinutes")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(mp4OfTwelvePngs1080p)
    ->Name("Media/mp4OfTwelvePngs1080p")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(ffmpegMp4OfTwelvePngs1080p)
    ->Name("Media/ffmpegMp4OfTwelvePngs1080p")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(loadMp3ThirtyMinutes)
    ->Name("Media/loadMp3ThirtyMinutes")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(renderOf120Frames1080p)
    ->Name("Media/renderOf120Frames1080p")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(mp4Of120Frames1080p)
    ->Name("Media/mp4Of120Frames1080p")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(encodeOf120Frames1080p)
    ->Name("Media/encodeOf120Frames1080p")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(mp4AgainstStagesOf120Frames1080p)
    ->Name("Media/mp4AgainstStagesOf120Frames1080p")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(ffmpegMp4Of120RawFrames1080p)
    ->Name("Media/ffmpegMp4Of120RawFrames1080p")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
