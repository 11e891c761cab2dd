/*
 * Turns pixmaps into GPU textures and keeps them for reuse under the pixmap's cache key. A hash
 * finds the texture, and a list beside it holds the same keys in order of use: a hit moves its key
 * to the back, an upload adds one there, and eviction takes from the front.
 */
#include "render/PixmapTextureCache.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLPixelTransferOptions>

#include <algorithm>

std::shared_ptr<QOpenGLTexture> PixmapTextureCache::texture(const QPixmap& pixmap) {
    if (pixmap.isNull())
        return nullptr;
    const qint64 key = pixmap.cacheKey();
    const auto found = m_entries.constFind(key);
    if (found != m_entries.constEnd() && found->texture && found->texture->isCreated() &&
        found->width == pixmap.width() && found->height == pixmap.height()) {
        touch(key);
        return found->texture;
    }
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // A failed call stores nothing, so a later one tries the upload again.
    if (image.isNull() || !context)
        return nullptr;
    auto texture = std::make_shared<QOpenGLTexture>(QOpenGLTexture::Target2D);
    texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
    texture->setSize(image.width(), image.height());
    texture->setMipLevels(1);
    texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    texture->setWrapMode(QOpenGLTexture::ClampToEdge);
    texture->allocateStorage();
    if (!texture->isCreated())
        return nullptr;
    QOpenGLPixelTransferOptions rows;
    rows.setAlignment(1);
    // The row length counts pixels, so the byte stride is divided by the four bytes of an RGBA
    // pixel.
    rows.setRowLength(int(image.bytesPerLine() / 4));
    texture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, image.constBits(), &rows);
    m_entries.insert(key, Entry{texture, pixmap.width(), pixmap.height()});
    touch(key);
    // A limit of zero or less still keeps one entry; the key just touched is at the back, so the
    // new texture stays.
    while (int(m_recent.size()) > std::max(limit, 1)) {
        m_entries.remove(m_recent.front());
        m_recent.pop_front();
    }
    return texture;
}

void PixmapTextureCache::touch(qint64 cacheKey) {
    m_recent.remove(cacheKey);
    m_recent.push_back(cacheKey);
}

void PixmapTextureCache::clear() {
    m_entries.clear();
    m_recent.clear();
}
