// Skin meshes of image segments.
//
// Target, as a ratio within one run: ImageSkinMesh/pose (a new pose of a
// cached 1024 x 1024 picture) is at least 10x cheaper than
// ImageSkinMesh/rest (building the picture's rest mesh).
#include "canvas/draw/ImageSkinMeshCache.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QPixmap blobPicture(QColor colour) {
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(100, 60, 820, 900));
    painter.end();
    return QPixmap::fromImage(image);
}

const SkinPictureSpace picture{false, 1024, 1024, 1};

void ImageSkinMesh_rest(benchmark::State& state) {
    // Two pictures in turn: every call builds a rest mesh.
    const QPixmap pictures[2] = {blobPicture(Qt::red), blobPicture(Qt::blue)};
    ImageSkinMeshSlot slot;
    int turn = 0;
    for (auto _ : state) {
        slot.rebuildRestMesh(1, pictures[turn], 24, 42, 42, picture, 1);
        turn ^= 1;
    }
}
BENCHMARK(ImageSkinMesh_rest)->Name("ImageSkinMesh/rest")->Unit(benchmark::kMillisecond);

void ImageSkinMesh_pose(benchmark::State& state) {
    const QPixmap blob = blobPicture(Qt::red);
    ImageSkinMeshSlot slot;
    slot.rebuildRestMesh(1, blob, 24, 42, 42, picture, 1);
    std::uint64_t pose = 1;
    for (auto _ : state)
        slot.rebuildRestMesh(1, blob, 24, 42, 42, picture, ++pose);
}
BENCHMARK(ImageSkinMesh_pose)->Name("ImageSkinMesh/pose")->Unit(benchmark::kMillisecond);

} // namespace
