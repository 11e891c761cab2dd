#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>

#include <cstdint>

// Renders of simple figures kept for playback, evicted oldest first by
// insertion (a hit does not refresh an entry).
class FigureRenderCache {
public:
    static constexpr int maxEntries = 192;
    static constexpr std::int64_t maxBytes = 536870912;

    // Device bytes of a pixmap: its logical size at its ratio, 4 bytes a pixel.
    static std::int64_t costOf(const QPixmap& pixmap);

    const QPixmap* find(const QString& key) const;
    // Evicts until the render fits, then keeps it unless it alone exceeds the
    // byte limit.
    void insert(const QString& key, const QPixmap& pixmap);
    void clear();

    int size() const { return int(pixmaps.size()); }
    std::int64_t bytes() const { return totalBytes; }
    bool contains(const QString& key) const { return pixmaps.contains(key); }

private:
    QHash<QString, QPixmap> pixmaps;
    QHash<QString, std::int64_t> costs;
    QList<QString> order;
    std::int64_t totalBytes = 0;
};
