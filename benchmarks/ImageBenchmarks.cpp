// Preparing a picture for the canvas at the largest size the program takes in
// (8192 × 8192): a background to clear, shapes, and soft edges to bleed.
// Target, as a ratio within one run: BM_ClearLargestPicture (clearing the
// background and bleeding the edges) takes at most six times
// BM_ConvertLargestPicture (the format conversions it makes anyway), so the
// clear stays linear in the pixels, well under a second.
#include "model/Image.h"
#include "model/ImageReading.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const QPixmap& largestPicture() {
    static const QPixmap pixmap = [] {
        const int side = int(std::sqrt(double(kMaxImagePixels)));
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(QColor(250, 250, 245));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(20, 20, 30, 160), 40));
        for (int i = 0; i < 24; ++i)
            painter.drawEllipse(QPointF(side * (i % 5 + 1) / 6.0, side * (i / 5 + 1) / 6.0),
                                side / 14.0, side / 9.0);
        painter.end();
        return QPixmap::fromImage(image);
    }();
    return pixmap;
}

void BM_ConvertLargestPicture(benchmark::State& state) {
    const QPixmap& source = largestPicture();
    for (auto _ : state) {
        const QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
        QPixmap converted = QPixmap::fromImage(image);
        benchmark::DoNotOptimize(converted);
    }
}
BENCHMARK(BM_ConvertLargestPicture)->Unit(benchmark::kMillisecond);

void BM_ClearLargestPicture(benchmark::State& state) {
    const QPixmap& source = largestPicture();
    for (auto _ : state) {
        Image image;
        image.pixmap = source;
        image.ensureClearPixmap();
        benchmark::DoNotOptimize(image.clearedPixmap);
    }
}
BENCHMARK(BM_ClearLargestPicture)->Unit(benchmark::kMillisecond);

} // namespace
