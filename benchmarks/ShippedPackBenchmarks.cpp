// Taking in the shipped brush packs at start-up: ten packs of forty stamps
// with four variants each.
// Target, as a ratio within one run: BM_ShippedStampIntake (grouping, masks,
// fitting and registering) takes at most 1.5 times BM_DecodeShippedStampPngs
// (decoding the same pictures, which the intake must do anyway).
#include "assets/ShippedPackIntake.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPacks = 10;
constexpr int kStampsPerPack = 40;
constexpr int kVariants = 4;

const QList<PackAssetMap>& shippedPacks() {
    static const QList<PackAssetMap> packs = [] {
        QList<PackAssetMap> made;
        for (int p = 0; p < kPacks; ++p) {
            PackAssetMap assets;
            for (int s = 0; s < kStampsPerPack; ++s) {
                for (int v = 0; v < kVariants; ++v) {
                    QImage tip(96, 96, QImage::Format_ARGB32);
                    tip.fill(Qt::transparent);
                    QPainter painter(&tip);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setBrush(QColor(0, 0, 0, 120 + 30 * v));
                    painter.drawEllipse(QPointF(48, 48), 20 + s % 20, 30 - v * 4);
                    painter.end();
                    QByteArray bytes;
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    tip.save(&buffer, "PNG");
                    assets.insert(QStringLiteral("assets/stamps/s%1/%2.png").arg(s).arg(v), bytes);
                }
            }
            made.append(assets);
        }
        return made;
    }();
    return packs;
}

void BM_DecodeShippedStampPngs(benchmark::State& state) {
    const QList<PackAssetMap>& packs = shippedPacks();
    for (auto _ : state)
        for (const PackAssetMap& assets : packs)
            for (const QByteArray& bytes : assets) {
                QImage image = QImage::fromData(bytes);
                benchmark::DoNotOptimize(image);
            }
}
BENCHMARK(BM_DecodeShippedStampPngs)->Unit(benchmark::kMillisecond)->Iterations(1);

// Registered stamps stay for the process, so the intake runs once, as at
// start-up.
void BM_ShippedStampIntake(benchmark::State& state) {
    const QList<PackAssetMap>& packs = shippedPacks();
    for (auto _ : state) {
        for (int p = 0; p < packs.size(); ++p) {
            ShippedPackAssets registered;
            registerShippedStamps(packs[p], QStringLiteral("bench"),
                                  QStringLiteral("pack%1").arg(p), QStringLiteral("Pack"),
                                  registered);
            benchmark::DoNotOptimize(registered);
        }
    }
}
BENCHMARK(BM_ShippedStampIntake)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
