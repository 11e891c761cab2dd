/*
 * Keeps finished pixmaps under string keys within a limit on entries and on bytes. The pixmaps,
 * their costs, the insertion order and the running total describe the same entries, so a change to
 * one must reach the others. A pointer from find leads into the hash and must not be kept across
 * an insert or clear.
 */
#include "render/FigureRenderCache.h"

#include <algorithm>
#include <cmath>

std::int64_t FigureRenderCache::costOf(const QPixmap& pixmap) {
    const double ratio = pixmap.devicePixelRatioF();
    const QSizeF logical = pixmap.deviceIndependentSize();
    const std::int64_t w = std::max<std::int64_t>(1, std::llround(logical.width() * ratio));
    const std::int64_t h = std::max<std::int64_t>(1, std::llround(logical.height() * ratio));
    // A logical size of 100 by 50 at ratio 2 costs 200 * 100 * 4 = 80000 bytes.
    return w * h * 4;
}

const QPixmap* FigureRenderCache::find(const QString& key) const {
    const auto it = pixmaps.constFind(key);
    return it == pixmaps.constEnd() ? nullptr : &it.value();
}

void FigureRenderCache::insert(const QString& key, const QPixmap& pixmap) {
    const std::int64_t cost = costOf(pixmap);
    if (pixmaps.contains(key)) {
        totalBytes = std::max<std::int64_t>(0, totalBytes - costs.value(key));
        pixmaps.remove(key);
        costs.remove(key);
        order.removeAll(key);
    }
    while (!order.isEmpty() && (pixmaps.size() >= maxEntries || totalBytes + cost > maxBytes)) {
        const QString oldest = order.takeFirst();
        totalBytes = std::max<std::int64_t>(0, totalBytes - costs.value(oldest));
        pixmaps.remove(oldest);
        costs.remove(oldest);
    }
    // For such a render the loop above has already emptied the cache.
    if (cost > maxBytes)
        return;
    pixmaps.insert(key, pixmap);
    costs.insert(key, cost);
    order.append(key);
    totalBytes += cost;
}

void FigureRenderCache::clear() {
    pixmaps.clear();
    costs.clear();
    order.clear();
    totalBytes = 0;
}
