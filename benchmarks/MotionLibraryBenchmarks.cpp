// Library motion: writing an action onto a figure, and the gallery.
//
// Targets:
// - BM_LibraryAction240Frames: sampling, converting and posing 240 frames
//   (10 s at 24 fps) of a walk seen from a free camera angle for a figure of
//   15 parts runs at least 20x faster than real time: its counter
//   motion_seconds (seconds of motion per second of work) reads 20 or more.
// - BM_LibraryGalleryRepaint/45 costs at most 2x BM_LibraryGalleryRepaint/10:
//   a repaint draws only the cards the scroll area shows.
#include "model/Figure.h"
#include "motion/LibraryGallery.h"
#include "motion/MotionBinding.h"
#include "motion/MotionLibrary.h"
#include "motion/MotionPose.h"
#include "motion/MotionPoseApply.h"

#include "../tests/TestSegments.h"

#include <QImage>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Fifteen segments, each bound to its body part: torso up from the hips,
// upper torso, head, arms from the shoulders, legs from the hips.
std::pair<Figure, MotionBinding> fifteenParts() {
    const double up = -M_PI / 2, down = M_PI / 2;
    Figure figure;
    figure.id = 1;
    figure.location = QPointF(300, 300);
    const struct {
        int parent;
        double angle, length;
    } parts[15] = {{15, up, 20},   {-1, up, 40},   {15, down, 30}, {3, down, 28},  {4, down, 12},
                   {15, down, 30}, {6, down, 28},  {7, down, 12},  {-1, down, 45}, {9, down, 42},
                   {10, 0, 14},    {-1, down, 45}, {12, down, 42}, {13, 0, 14},    {2, up, 35}};
    MotionBinding binding;
    binding.figureId = 1;
    for (int p = 0; p < 15; ++p) {
        figure.appendSegment(segmentAtAngle(p + 1, parts[p].parent, parts[p].angle, parts[p].length));
        binding.partSegment[std::size_t(p)] = p + 1;
    }
    return {figure, binding};
}

void BM_LibraryAction240Frames(benchmark::State& state) {
    MotionLibrary& library = MotionLibrary::instance();
    if (!library.isAvailable()) {
        state.SkipWithError("no motion library");
        return;
    }
    const auto [figure, binding] = fifteenParts();
    const QString walk = QStringLiteral("Walk_Loop");
    const double turn = 0.6, pitch = 0.2;
    for (auto _ : state) {
        for (int i = 0; i < 240; ++i) {
            const PoseFrame frame =
                library.sampleAction(true, walk, i / 24.0, true, turn, true, pitch);
            MotionPose pose;
            MotionLibrary::evaluateMotionPose(pose, frame, 2, turn, pitch, true, 1.0, binding,
                                              figure, library.legLength());
            Figure posed = figure;
            applyMotionPose(posed, pose);
            benchmark::DoNotOptimize(posed.location);
        }
    }
    state.counters["motion_seconds"] =
        benchmark::Counter(10.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LibraryAction240Frames)->Unit(benchmark::kMillisecond);

void BM_LibraryGalleryRepaint(benchmark::State& state) {
    const int cards = int(state.range(0));
    LibraryGallery gallery;
    std::vector<LibraryGalleryEntry> entries;
    for (int i = 0; i < cards; ++i) {
        if (i % 8 == 0)
            entries.push_back({-1, QStringLiteral("Group %1").arg(i / 8), {}, {}, 0.0f});
        entries.push_back({i, QStringLiteral("Action %1").arg(i), QStringLiteral("24"), {}, 1.0f});
    }
    gallery.resize(400, 100);
    gallery.setEntries(entries);
    QImage thumb(64, 64, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(QColor(200, 120, 60));
    for (int i = 0; i < cards; ++i) {
        std::vector<QPixmap> strip(10, QPixmap::fromImage(thumb));
        gallery.setThumbnails(i, strip);
    }
    // What a scroll area of the panel shows: the top 300 pixels.
    QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
    const QRegion shown(0, 0, 400, 300);
    for (auto _ : state)
        gallery.render(&target, QPoint(), shown);
}
BENCHMARK(BM_LibraryGalleryRepaint)->Arg(10)->Arg(45)->Unit(benchmark::kMicrosecond);

} // namespace
