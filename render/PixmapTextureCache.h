#pragma once

#include <QHash>
#include <QOpenGLTexture>
#include <QPixmap>

#include <list>
#include <memory>

// GPU textures of the pixmaps segment images show, one per pixmap cache key;
// past the limit the least recently used texture goes. A texture drawn with
// still lives while its last user holds it.
class PixmapTextureCache {
public:
    static constexpr int defaultLimit = 48;

    // The pixmap's texture, uploaded on first use (premultiplied RGBA8, linear,
    // clamped at the edges); null for a null pixmap. A context must be current.
    std::shared_ptr<QOpenGLTexture> texture(const QPixmap& pixmap);
    bool contains(qint64 cacheKey) const { return m_entries.contains(cacheKey); }
    int size() const { return int(m_entries.size()); }
    // Drops every texture (the context they belong to goes away).
    void clear();

    int limit = defaultLimit;

private:
    struct Entry {
        std::shared_ptr<QOpenGLTexture> texture;
        int width = 0;
        int height = 0;
    };
    void touch(qint64 cacheKey);

    QHash<qint64, Entry> m_entries;
    std::list<qint64> m_recent; // least recently used first
};
