// Skin meshes of image segments.
//
// Target, as a ratio within one run: ImageSkinMesh/pose (a new pose of a
// cached 1024 x 1024 picture, solved) is at least 10x cheaper than
// ImageSkinMesh/rest (building the picture's rest mesh).
#include "render/SkinDeformations.h"
#include "model/Segment.h"
#include "render/ImageSkinMeshCache.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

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

SkinBone bone(int id, QPointF start, QPointF end, QPointF posedEnd) {
    SkinBone b;
    b.segmentId = id;
    b.segmentIndex = id;
    b.restStart = b.posedStart = start;
    b.restEnd = end;
    b.posedEnd = posedEnd;
    b.updateFrames();
    return b;
}

// Two bones down the picture, the lower one turned by `turn` hundredths of a
// radian, and the host record along the upper one.
std::vector<SkinBone> bentBones(int turn) {
    const double angle = 0.01 * turn;
    const QPointF hip(512, 100), knee(512, 500);
    std::vector<SkinBone> bones{bone(1, hip, knee, knee),
                                bone(2, knee, QPointF(512, 900),
                                     knee + QPointF(400 * std::sin(angle), 400 * std::cos(angle)))};
    assignAutoBoneRadii(bones);
    SkinBone host = bone(0, hip, knee, knee);
    host.host = true;
    bones.push_back(host);
    return bones;
}

// Every iteration a new pose goes through the frame's skin batch: the rest
// mesh comes from the cache, the bent mesh is solved again.
void ImageSkinMesh_pose(benchmark::State& state) {
    const QPixmap blob = blobPicture(Qt::red);
    Segment segment;
    segment.setMeshEdge(24);
    const std::uint64_t key = 0xB0B0000001ull;
    int turn = 0;
    {
        SkinDeformBatch batch;
        batch.addImage(key, blob, segment, bentBones(turn));
        batch.run();
    }
    for (auto _ : state) {
        SkinDeformBatch batch;
        if (!batch.addImage(key, blob, segment, bentBones(++turn))) {
            state.SkipWithError("a new pose made no job");
            break;
        }
        batch.run();
    }
}
BENCHMARK(ImageSkinMesh_pose)->Name("ImageSkinMesh/pose")->Unit(benchmark::kMillisecond);

} // namespace
