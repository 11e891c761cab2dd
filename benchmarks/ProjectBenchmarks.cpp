// Project files: writing and reading a generated 1,000-frame project.
// Targets, as ratios within one run: BM_BuildProjectContainer takes at most
// 1.25 times BM_ZlibCompressBody on the same body bytes,
// BM_ReadProject (the read alone: the scene it gives is let go of outside
// the timing) takes at most four times BM_ZlibUncompressBody and is no
// slower than BM_BuildProjectContainer, its processor time (every thread's,
// as it reads on several) at most three times BM_ZlibUncompressBody's,
// BM_InflateBodyPieces (the body's inflating and hand-over to the reader
// alone, every thread's time too) at most three quarters of it, and
// BM_TakeSaveSnapshot (the part of a save on the GUI thread) takes at most a
// tenth of BM_BuildProjectContainer (the part on the save thread).
// BM_ReadLayersOneThread states (no target) the parse and the records alone
// on one thread, the share of BM_ReadProject's processor time that grows
// with the body's bytes whatever the threads.
// BM_SaveProjectFile and BM_OpenProjectFile state the pace of saving and
// opening a 1,000-frame project of four figures a frame, in body bytes per
// second on the clock, with every thread's processor time.
// BM_UserSave/command (what the Save command keeps the window busy with: the
// snapshot; the reel and the file come after) takes at most a quarter of
// BM_UserSave/waited (a save that waits for its written file).
// BM_OpenedSceneHeap states (no target) the heap an opened 1,000-frame
// project of four figures a frame holds: the scene's own size in memory, to
// set against the resident growth startup.sh shows when given that project
// (the file stays in the temporary folder as vexlora-benchmark-four.vxproj).
// Its /2 case writes the project's first two frames as
// vexlora-benchmark-four-start.vxproj, the baseline startup.sh takes to tell
// the cost of the project's size from that of showing any drawn scene.
#include "core/Director.h"
#include "geometry/Utilities.h"
#include "io/XmlReader.h"
#include "project/FrameBatches.h"
#include "project/LayersXml.h"
#include "project/PipedBodyInflater.h"
#include "project/ProjectContainer.h"
#include "project/ProjectFileService.h"
#include "project/ProjectLoadState.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyDevice.h"
#include "project/SceneBodyXml.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <malloc.h>

#include <cmath>
#include <memory>

namespace {

Figure walkingFigure(int frame) {
    Figure figure;
    figure.id = 1;
    figure.location = {400 + frame * 0.75, 300 + 20 * std::sin(frame * 0.1)};
    for (int i = 0; i < 8; ++i) {
        Segment segment;
        segment.id = i + 1;
        segment.parent = i;
        segment.length = 30 + i;
        segment.angle = 0.1 * i + 0.01 * frame;
        segment.updateVector();
        segment.setColor(QColor(20 * i, 40, 200 - 10 * i));
        figure.segments.push_back(segment);
    }
    DrawingStroke stroke;
    stroke.hasColor = true;
    stroke.color = QColor(30, 30, 30);
    for (int c = 0; c < 12; ++c) {
        ThickCubic cubic;
        cubic.p0 = {c * 3.0, std::sin(c + frame * 0.05)};
        cubic.cp1 = {c * 3.0 + 1, 2.0};
        cubic.cp2 = {c * 3.0 + 2, -2.0};
        cubic.p3 = {c * 3.0 + 3, std::sin(c + 1 + frame * 0.05)};
        cubic.pressure0 = 0.5;
        cubic.pressure1 = 0.7;
        stroke.cubics.push_back(cubic);
    }
    figure.segments[3].drawingStrokes = {stroke};
    figure.segments[3].inkLocalSpace = true;
    figure.segments[3].setInkRestBounds(QRectF(0, 0, 40, 10));
    return figure;
}

const SaveSnapshot& thousandFrames() {
    static const SaveSnapshot snapshot = [] {
        SaveSnapshot s;
        s.savePath = QStringLiteral("/tmp/bench.vxproj");
        Layer layer;
        for (int frame = 0; frame < 1000; ++frame) {
            Frame key;
            key.figures = {walkingFigure(frame)};
            layer.frames[frame] = key;
        }
        s.layers = {layer};
        return s;
    }();
    return snapshot;
}

SaveSnapshot fourFigures(int frames, const QString& fileName) {
    SaveSnapshot s;
    s.savePath = QDir::temp().filePath(fileName);
    Layer layer;
    for (int frame = 0; frame < frames; ++frame) {
        Frame key;
        for (int f = 0; f < 4; ++f) {
            Figure figure = walkingFigure(frame + 37 * f);
            figure.id = f + 1;
            key.figures.push_back(figure);
        }
        layer.frames[frame] = key;
    }
    s.layers = {layer};
    return s;
}

const SaveSnapshot& fourFiguresAFrame() {
    static const SaveSnapshot snapshot =
        fourFigures(1000, QStringLiteral("vexlora-benchmark-four.vxproj"));
    return snapshot;
}

const SaveSnapshot& fourFiguresStart() {
    static const SaveSnapshot snapshot =
        fourFigures(2, QStringLiteral("vexlora-benchmark-four-start.vxproj"));
    return snapshot;
}

qint64 fourFiguresBodySize() {
    static const qint64 size = writeProjectBody(fourFiguresAFrame(), nullptr).size();
    return size;
}

const QByteArray& bodyBytes() {
    static const QByteArray body = writeProjectBody(thousandFrames(), nullptr);
    return body;
}

// Every benchmark builds its scene and body before it starts timing: run
// alone or after others, it measures the same work.
void BM_WriteSceneBody(benchmark::State& state) {
    const SaveSnapshot& snapshot = thousandFrames();
    const qsizetype size = bodyBytes().size();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeProjectBody(snapshot, nullptr));
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WriteSceneBody)->Unit(benchmark::kMillisecond);

// sizeOfZlibs: the compressed size over zlib's own of the whole body.
void BM_CompressSceneBody(benchmark::State& state) {
    const QByteArray& body = bodyBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(compressSceneBody(body));
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["sizeOfZlibs"] =
        double(compressSceneBody(body).size()) / double(qCompress(body).size());
}
BENCHMARK(BM_CompressSceneBody)->Unit(benchmark::kMillisecond);

// The reference: zlib alone on the same bytes at the same level.
void BM_ZlibCompressBody(benchmark::State& state) {
    const QByteArray& body = bodyBytes();
    std::vector<Bytef> out(compressBound(uLong(body.size())));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, reinterpret_cast<const Bytef*>(body.constData()),
                  uLong(body.size()), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ZlibCompressBody)->Unit(benchmark::kMillisecond);

// The reference for reading: zlib alone inflating the same body.
void BM_ZlibUncompressBody(benchmark::State& state) {
    const QByteArray& body = bodyBytes();
    const QByteArray compressed = compressSceneBody(body);
    // qCompress's four size bytes come before zlib's stream.
    const auto* stream = reinterpret_cast<const Bytef*>(compressed.constData() + 4);
    std::vector<Bytef> out(size_t(body.size()));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, stream, uLong(compressed.size() - 4));
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ZlibUncompressBody)->Unit(benchmark::kMillisecond);

// The same body inflated on its own thread and taken in pieces, as the
// reader takes it, without parsing: what the open spends before the XML.
void BM_InflateBodyPieces(benchmark::State& state) {
    const QByteArray compressed = compressSceneBody(bodyBytes());
    for (auto _ : state) {
        PipedBodyInflater body(
            std::make_unique<SceneBodyDevice>(compressed, ProjectContainerLimits::maxSceneBytes));
        QByteArray piece;
        bool plain = false;
        qint64 size = 0;
        while (body.takePiece(piece, plain))
            size += piece.size();
        if (body.failed() || size != bodyBytes().size()) {
            state.SkipWithError("the body did not inflate whole");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bodyBytes().size());
}
BENCHMARK(BM_InflateBodyPieces)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_BuildProjectContainer(benchmark::State& state) {
    const SaveSnapshot& snapshot = thousandFrames();
    const qsizetype size = bodyBytes().size();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildProjectContainer(snapshot));
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BuildProjectContainer)->Unit(benchmark::kMillisecond);

void BM_ReadProject(benchmark::State& state) {
    const QByteArray file = buildProjectContainer(thousandFrames());
    for (auto _ : state) {
        QByteArray bytes = file;
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        auto load = std::make_unique<ProjectLoadState>();
        benchmark::DoNotOptimize(
            loadProjectData(device, QStringLiteral("/tmp/bench.vxproj"), *load));
        // Letting go of the scene read is the document's, not the read's.
        state.PauseTiming();
        load.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bodyBytes().size());
}
BENCHMARK(BM_ReadProject)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The body's layers parsed and built on the caller's thread alone, from the
// bytes inflated: the work each reading thread does per byte, apart from
// the inflating and the threads.
void BM_ReadLayersOneThread(benchmark::State& state) {
    const QByteArray& body = bodyBytes();
    FrameReading oneThread;
    oneThread.threads = 0;
    for (auto _ : state) {
        XmlReader reader(body);
        reader.readNextStartElement();
        std::vector<Layer> layers;
        std::vector<LayerStaging> staging;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Layers"))
                readLayersXml(reader, layers, staging, &Utilities::instance(), oneThread);
            else
                reader.skipCurrentElement();
        }
        if (reader.hasError() || layers.empty() || layers[0].frames.size() != 1000) {
            state.SkipWithError("the layers could not be read");
            break;
        }
        benchmark::DoNotOptimize(layers);
    }
    state.SetBytesProcessed(state.iterations() * bodyBytes().size());
}
BENCHMARK(BM_ReadLayersOneThread)->Unit(benchmark::kMillisecond);

bool saveProjectFile(const SaveSnapshot& snapshot) {
    QSaveFile file(snapshot.savePath);
    return file.open(QIODevice::WriteOnly) && file.write(buildProjectContainer(snapshot)) >= 0 &&
           file.commit();
}

void BM_SaveProjectFile(benchmark::State& state) {
    const SaveSnapshot& snapshot = fourFiguresAFrame();
    fourFiguresBodySize();
    for (auto _ : state) {
        if (!saveProjectFile(snapshot)) {
            state.SkipWithError("the project could not be saved");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * fourFiguresBodySize());
    state.counters["bodyMB"] = double(fourFiguresBodySize()) / 1e6;
}
BENCHMARK(BM_SaveProjectFile)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_OpenProjectFile(benchmark::State& state) {
    const SaveSnapshot& snapshot = fourFiguresAFrame();
    fourFiguresBodySize();
    if (!saveProjectFile(snapshot)) {
        state.SkipWithError("the project could not be saved");
        return;
    }
    // One open before timing: the first open after the saves before it pays
    // for the heap they left (page faults and malloc's slow path, three to
    // four times the open itself), which is no part of the pace of opening.
    {
        ProjectLoadState warm;
        loadProjectFile(snapshot.savePath, warm);
    }
    for (auto _ : state) {
        ProjectLoadState load;
        if (!loadProjectFile(snapshot.savePath, load)) {
            state.SkipWithError("the project could not be opened");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * fourFiguresBodySize());
}
BENCHMARK(BM_OpenProjectFile)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Bytes malloc has handed out and not had back, small blocks and mapped ones.
qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

void BM_OpenedSceneHeap(benchmark::State& state) {
    const SaveSnapshot& snapshot = state.range(0) == 2 ? fourFiguresStart() : fourFiguresAFrame();
    if (!saveProjectFile(snapshot)) {
        state.SkipWithError("the project could not be saved");
        return;
    }
    qint64 held = 0;
    qint64 thumbnails = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 before = heapInUse();
        auto load = std::make_unique<ProjectLoadState>();
        if (!loadProjectFile(snapshot.savePath, *load)) {
            state.SkipWithError("the project could not be opened");
            break;
        }
        held = heapInUse() - before;
        thumbnails = 0;
        for (const auto& [frame, image] : load->thumbnails)
            thumbnails += image.sizeInBytes();
        benchmark::DoNotOptimize(load->layers.size());
    }
    state.counters["sceneMB"] = double(held - thumbnails) / 1e6;
    state.counters["thumbnailMB"] = double(thumbnails) / 1e6;
}
BENCHMARK(BM_OpenedSceneHeap)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1000)->Arg(2);

void BM_TakeSaveSnapshot(benchmark::State& state) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->layers = thousandFrames().layers;
    for (auto _ : state) {
        auto snapshot = std::make_unique<SaveSnapshot>();
        hub->projectFiles().prepareSaveSnapshot(*snapshot, hub->layers, false,
                                                QStringLiteral("/tmp/bench.vxproj"), true);
        benchmark::DoNotOptimize(snapshot->layers.size());
        // The save thread lets the snapshot go, not the GUI thread.
        state.PauseTiming();
        snapshot.reset();
        state.ResumeTiming();
    }
    hub->resetScene(1920, 1080);
}
BENCHMARK(BM_TakeSaveSnapshot)->Unit(benchmark::kMillisecond);

void BM_UserSave(benchmark::State& state, bool waited) {
    // The recent files and the last save folder a user save records stay
    // out of the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->layers = fourFiguresAFrame().layers;
    ProjectFileService& files = hub->projectFiles();
    files.projectPath = QDir::temp().filePath(QStringLiteral("vexlora-benchmark-user.vxproj"));
    files.savePathUnconfirmed = false;
    for (auto _ : state) {
        hub->markModified();
        const bool started = waited ? files.save() : files.saveInBackground();
        state.PauseTiming();
        if (!started || !files.waitForSave()) {
            state.SkipWithError("the project could not be saved");
            break;
        }
        state.ResumeTiming();
    }
    QFile::remove(files.projectPath);
    hub->resetScene(1920, 1080);
    QStandardPaths::setTestModeEnabled(false);
}
BENCHMARK_CAPTURE(BM_UserSave, command, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UserSave, waited, true)->Unit(benchmark::kMillisecond);

} // namespace
