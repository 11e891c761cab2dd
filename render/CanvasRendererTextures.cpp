// Brush tips, tile brushes and fill textures as GL textures, built once per key.
#include "render/CanvasRenderer.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushIdKinds.h"
#include "brushes/BrushTexturePixmaps.h"
#include "render/FrameSurface.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

// A texture of the image in the given format, or null.
std::shared_ptr<QOpenGLTexture> uploadTexture(const QPixmap& pixmap, QImage::Format format,
                                              QOpenGLTexture::WrapMode wrap) {
    // A null result is passed on by cachedTexture without being stored, so a pixmap that is not
    // available yet is tried again on the next request.
    if (pixmap.isNull())
        return nullptr;
    const QImage image = pixmap.toImage().convertToFormat(format);
    if (image.isNull())
        return nullptr;
    auto texture = std::make_shared<QOpenGLTexture>(QOpenGLTexture::Target2D);
    // Format, size and mip levels have to be set before allocateStorage, which fixes them for the
    // life of the texture.
    texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
    texture->setSize(image.width(), image.height());
    texture->setMipLevels(1);
    texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    texture->setWrapMode(wrap);
    texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
    texture->bind(0);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // Rows are read as tightly packed bytes during the upload, and then the alignment goes back to
    // 4, the OpenGL default, so that other uploads in this context are not affected.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, image.constBits());
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    texture->release(0);
    return texture;
}

// Returns the cached texture if its GL object still exists, and otherwise builds and stores a new
// one. The cache keeps ownership, so the raw pointer holds only until the entry is replaced or
// erased.
template <typename Key, typename Make>
QOpenGLTexture* cachedTexture(std::unordered_map<Key, std::shared_ptr<QOpenGLTexture>>& cache,
                              Key key, Make make) {
    const auto it = cache.find(key);
    if (it != cache.end() && it->second && it->second->isCreated())
        return it->second.get();
    std::shared_ptr<QOpenGLTexture> texture = make();
    if (!texture)
        return nullptr;
    cache[key] = texture;
    return texture.get();
}

} // namespace

// Packs the mode into the top 4 bits, the texture id into the next 28 and the tint into the low
// 32. Mode 0, id 5 and opaque red give 0x00000005FFFF0000. In the other modes the tint is left
// out, so all tints share one texture.
std::uint64_t fillTextureCacheKey(int textureId, const QColor& tint, bool tintFlag) {
    const int mode = fillTextureColorMode(textureId, tintFlag);
    return (std::uint64_t(mode) << 60) | ((std::uint64_t(textureId) & 0x0FFFFFFFu) << 32) |
           (mode == 0 ? std::uint64_t(tint.rgba()) : 0u);
}

// Premultiplied, as the blend function in drawStamps expects, and clamped so that the opposite
// edge of a tip does not bleed in.
QOpenGLTexture* CanvasRenderer::stampTipTexture(int tipId) {
    return cachedTexture(stampTipTextureCache, tipId, [tipId] {
        return uploadTexture(stampTipPixmap(tipId), QImage::Format_RGBA8888_Premultiplied,
                             QOpenGLTexture::ClampToEdge);
    });
}

QOpenGLTexture* CanvasRenderer::tileBrushTexture(int brushId) {
    if (!isTextureBrushId(brushId))
        return nullptr;
    return cachedTexture(tileBrushTextureCache, brushId, [brushId] {
        return uploadTexture(brushTexturePixmap(brushId), QImage::Format_RGBA8888,
                             QOpenGLTexture::Repeat);
    });
}

// Ids that are zero, negative or not fill textures give null before any cache lookup.
QOpenGLTexture* CanvasRenderer::fillTextureForGL(int textureId, const QColor& tint, bool tintFlag) {
    if (textureId <= 0 || !isFillTextureId(textureId))
        return nullptr;
    // The same call decides the mode inside the cache key, so the tinted or plain image always
    // matches the key it is stored under.
    const int mode = fillTextureColorMode(textureId, tintFlag);
    return cachedTexture(fillTextureCache, fillTextureCacheKey(textureId, tint, tintFlag), [=] {
        return uploadTexture(mode == 0 ? tintedBrushTexture(textureId, tint)
                                       : brushTexturePixmap(textureId),
                             QImage::Format_RGBA8888, QOpenGLTexture::Repeat);
    });
}

// Drops one brush tip so that the next stampTipTexture call rebuilds it. The tile and fill caches
// are not touched.
void CanvasRenderer::invalidateBrushTexture(int tipId) {
    const auto it = stampTipTextureCache.find(tipId);
    if (it == stampTipTextureCache.end())
        return;
    if (it->second && it->second->isCreated()) {
        // The brush panel asks outside painting: the texture is freed in its
        // own context.
        const bool switchContext =
            surface.context() && QOpenGLContext::currentContext() != surface.context();
        if (switchContext)
            surface.makeCurrent();
        // Destroyed explicitly while the owning context is current; the erase below then only
        // releases an object with no GL texture left.
        it->second->destroy();
        if (switchContext)
            surface.doneCurrent();
    }
    stampTipTextureCache.erase(it);
}
