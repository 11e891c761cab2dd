/*
 * Turns a 32-bit image into palette indices by one of two routes. quantizeFrame first collects the
 * distinct colours; when they fit, they become the palette and pixels map to it exactly. Otherwise
 * the pixels go into a coarse histogram, medianCut splits it into boxes whose averages form the
 * palette, and the last pass diffuses the errors. The exact table doubles as the switch between
 * the routes: it is emptied after medianCut, and the last pass dithers when it finds it empty.
 * Nothing is kept between frames.
 */
#include "devices/GifQuantizer.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <climits>

namespace {

constexpr int kBits = 5;
constexpr int kLevels = 1 << kBits;
constexpr int kBins = kLevels * kLevels * kLevels;

// Packs the top five bits of each channel into one index, red highest: (255, 128, 7) gives levels
// 31, 16 and 0, so bin 31 * 1024 + 16 * 32 + 0 = 32256. measure and the sort in medianCut unpack
// this same layout.
int binOf(int r, int g, int b) {
    return ((r >> (8 - kBits)) << (2 * kBits)) | ((g >> (8 - kBits)) << kBits) | (b >> (8 - kBits));
}

// The sums hold full 8-bit values, so a palette entry is the mean of real pixels and not the
// centre of a coarse bin.
struct Bin {
    qint64 count = 0;
    qint64 r = 0, g = 0, b = 0;
};

// A box of histogram bins, split at the median of its widest channel.
struct Box {
    std::vector<int> bins;
    qint64 count = 0;
    // 0, 1 or 2 for red, green or blue. The bins of a box are distinct, so a range of 0 means a
    // single bin, which cannot be split.
    int widest = 0;
    int range = 0;
};

void measure(Box& box) {
    std::array<int, 3> lo{kLevels, kLevels, kLevels};
    std::array<int, 3> hi{-1, -1, -1};
    box.count = 0;
    for (const int bin : box.bins) {
        const std::array<int, 3> c{bin >> (2 * kBits), (bin >> kBits) & (kLevels - 1),
                                   bin & (kLevels - 1)};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    box.range = -1;
    for (int k = 0; k < 3; ++k) {
        if (hi[k] - lo[k] > box.range) {
            box.range = hi[k] - lo[k];
            box.widest = k;
        }
    }
}

std::vector<QRgb> medianCut(const std::vector<Bin>& histogram, int colours) {
    Box all;
    for (int i = 0; i < kBins; ++i) {
        if (histogram[std::size_t(i)].count > 0)
            all.bins.push_back(i);
    }
    if (all.bins.empty())
        return {};
    measure(all);
    std::vector<Box> boxes{all};
    while (int(boxes.size()) < colours) {
        // The box with the most pixels among those that can still split.
        auto pick = boxes.end();
        for (auto it = boxes.begin(); it != boxes.end(); ++it) {
            qint64 pixels = 0;
            for (const int bin : it->bins)
                pixels += histogram[std::size_t(bin)].count;
            it->count = pixels;
            if (it->range > 0 && (pick == boxes.end() || it->count > pick->count))
                pick = it;
        }
        // No box has two bins left, so the palette comes out smaller than asked.
        if (pick == boxes.end())
            break;
        Box box = std::move(*pick);
        boxes.erase(pick);
        const int shift = box.widest == 0 ? 2 * kBits : box.widest == 1 ? kBits : 0;
        std::sort(box.bins.begin(), box.bins.end(), [shift](int a, int b) {
            return ((a >> shift) & (kLevels - 1)) < ((b >> shift) & (kLevels - 1));
        });
        qint64 half = 0;
        for (const int bin : box.bins)
            half += histogram[std::size_t(bin)].count;
        half /= 2;
        // Both halves get at least one bin, since a box with a range above 0 holds two or more.
        // With counts 2, 3, 4, 1 half is 5 and the cut falls after the second bin; with 1, 1, 10
        // it stops before the last.
        std::size_t cut = 1;
        qint64 seen = histogram[std::size_t(box.bins[0])].count;
        while (cut + 1 < box.bins.size() && seen < half)
            seen += histogram[std::size_t(box.bins[cut++])].count;
        Box low, high;
        low.bins.assign(box.bins.begin(), box.bins.begin() + qsizetype(cut));
        high.bins.assign(box.bins.begin() + qsizetype(cut), box.bins.end());
        measure(low);
        measure(high);
        boxes.push_back(std::move(low));
        boxes.push_back(std::move(high));
    }
    std::vector<QRgb> palette;
    for (const Box& box : boxes) {
        Bin sum;
        for (const int bin : box.bins) {
            const Bin& each = histogram[std::size_t(bin)];
            sum.count += each.count;
            sum.r += each.r;
            sum.g += each.g;
            sum.b += each.b;
        }
        // Bins without pixels were left out at the start and no box is empty, so the divisor is
        // above 0.
        palette.push_back(
            qRgb(int(sum.r / sum.count), int(sum.g / sum.count), int(sum.b / sum.count)));
    }
    return palette;
}

int nearest(const std::vector<QRgb>& palette, int colours, int r, int g, int b) {
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < colours; ++i) {
        const QRgb c = palette[std::size_t(i)];
        const int dr = qRed(c) - r, dg = qGreen(c) - g, db = qBlue(c) - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

bool isClear(QRgb pixel, bool transparent) {
    return transparent && qAlpha(pixel) < 128;
}

} // namespace

IndexedFrame quantizeFrame(const QImage& source, bool transparent) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    IndexedFrame frame;
    frame.width = image.width();
    frame.height = image.height();
    frame.indices.resize(std::size_t(frame.width) * std::size_t(frame.height));
    const int colours = transparent ? 255 : 256;

    // Exact colours first: a frame that fits the palette needs no dithering.
    QHash<QRgb, int> exact;
    // Both loops stop at the first colour too many, which is enough to know that the frame needs
    // medianCut.
    for (int y = 0; y < frame.height && exact.size() <= colours; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < frame.width && exact.size() <= colours; ++x) {
            // The key's alpha is forced to opaque, so pixels that differ in alpha alone share an
            // entry; the lookup in the last pass builds its key the same way.
            if (!isClear(row[x], transparent))
                exact.insert(row[x] | 0xff000000u, 0);
        }
    }
    if (exact.size() <= colours) {
        for (auto it = exact.begin(); it != exact.end(); ++it) {
            it.value() = int(frame.palette.size());
            frame.palette.push_back(it.key());
        }
    } else {
        std::vector<Bin> histogram(kBins);
        for (int y = 0; y < frame.height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < frame.width; ++x) {
                if (isClear(row[x], transparent))
                    continue;
                Bin& bin =
                    histogram[std::size_t(binOf(qRed(row[x]), qGreen(row[x]), qBlue(row[x])))];
                ++bin.count;
                bin.r += qRed(row[x]);
                bin.g += qGreen(row[x]);
                bin.b += qBlue(row[x]);
            }
        }
        frame.palette = medianCut(histogram, colours);
        exact.clear();
    }
    const int used = int(frame.palette.size());
    if (transparent) {
        // At most 255 here, so it fits a byte. nearest is given used as its limit and therefore
        // cannot pick this entry for a visible pixel.
        frame.transparentIndex = used;
        frame.palette.push_back(qRgba(0, 0, 0, 0));
    }
    if (frame.palette.empty())
        frame.palette.push_back(qRgb(0, 0, 0));

    // Floyd–Steinberg over two rows of errors; nearest colours are cached by
    // the colour's top six bits per channel.
    std::vector<std::int16_t> cache(std::size_t(1) << 18, -1);
    // One spare cell at either end: pixel x keeps its error at x + 1, so the first pixel can write
    // down-left and the last one to the right without a bounds check.
    const std::size_t stride = std::size_t(frame.width) + 2;
    std::vector<std::array<int, 3>> here(stride), next(stride);
    for (int y = 0; y < frame.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
        for (int x = 0; x < frame.width; ++x) {
            std::uint8_t& out =
                frame.indices[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
            // A clear pixel neither takes nor passes on error, so what its neighbours sent it is
            // dropped.
            if (isClear(row[x], transparent)) {
                out = std::uint8_t(frame.transparentIndex);
                continue;
            }
            if (!exact.isEmpty()) {
                out = std::uint8_t(exact.value(row[x] | 0xff000000u));
                continue;
            }
            // Errors are stored in sixteenths and divided here. A miss of 10 sends 70 to the right
            // neighbour, which adds 70 / 16 = 4.
            const std::array<int, 3>& error = here[std::size_t(x) + 1];
            const int r = std::clamp(qRed(row[x]) + error[0] / 16, 0, 255);
            const int g = std::clamp(qGreen(row[x]) + error[1] / 16, 0, 255);
            const int b = std::clamp(qBlue(row[x]) + error[2] / 16, 0, 255);
            const std::size_t key = std::size_t((r >> 2) << 12 | (g >> 2) << 6 | (b >> 2));
            // The first colour that falls into a cell decides the entry for later ones in it, so
            // the result is near, not always nearest.
            if (cache[key] < 0)
                cache[key] = std::int16_t(nearest(frame.palette, used, r, g, b));
            out = std::uint8_t(cache[key]);
            const QRgb chosen = frame.palette[out];
            const std::array<int, 3> miss{r - qRed(chosen), g - qGreen(chosen), b - qBlue(chosen)};
            for (int k = 0; k < 3; ++k) {
                here[std::size_t(x) + 2][std::size_t(k)] += miss[std::size_t(k)] * 7;
                next[std::size_t(x)][std::size_t(k)] += miss[std::size_t(k)] * 3;
                next[std::size_t(x) + 1][std::size_t(k)] += miss[std::size_t(k)] * 5;
                next[std::size_t(x) + 2][std::size_t(k)] += miss[std::size_t(k)];
            }
        }
        std::swap(here, next);
    }
    return frame;
}
