/*
 * Keeps finished preview pixmaps in one process-wide hash, beside a list of keys in order of first
 * insertion that decides which entry goes when the limit is passed.
 */
#include "brushes/BrushPreviewCache.h"

#include <QCoreApplication>

size_t qHash(const BrushPreviewKey& key, size_t seed) {
    return qHashMulti(seed, quint64(key.settings.cacheHash()), key.settings.brushIndex,
                      key.size.width(), key.size.height(), key.colour);
}

BrushPreviewCache& BrushPreviewCache::shared() {
    static BrushPreviewCache cache;
    // Pixmaps go with the application, not after it.
    static const bool emptiedOnExit = [] {
        qAddPostRoutine([] { cache.clear(); });
        return true;
    }();
    Q_UNUSED(emptiedOnExit);
    return cache;
}

QPixmap BrushPreviewCache::find(const BrushPreviewKey& key) const {
    return m_pixmaps.value(key);
}

void BrushPreviewCache::insert(const BrushPreviewKey& key, const QPixmap& pixmap) {
    if (pixmap.isNull())
        return;
    // A key goes into the order list once. Storing it again replaces the pixmap but keeps its old
    // place, so neither a new insert nor a lookup makes an entry last longer.
    if (!m_pixmaps.contains(key))
        m_order.append(key);
    m_pixmaps.insert(key, pixmap);
    while (m_order.size() > kLimit)
        m_pixmaps.remove(m_order.takeFirst());
}

void BrushPreviewCache::clear() {
    m_pixmaps.clear();
    m_order.clear();
}
