/*
 * Holds finished effect pictures on the GPU, at most one per layer and figure id, in a vector
 * whose front is the oldest. A lookup succeeds only under an equal key. To store a result, a chain
 * may first reserve a target and draw into it; keeping then moves that target into the list, or
 * copies the picture when it was drawn elsewhere. Targets are created, copied and freed here, so
 * the GL context has to be current.
 */
#include "render/FigureFxResultCache.h"

#include "render/RenderTargets.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>

namespace {

// Counts four bytes a pixel, widened first so the product can't overflow an int. A 1920 x 1080
// picture costs 8,294,400 bytes, so 48 of them just fit in maxBytes.
std::int64_t costOf(const QOpenGLFramebufferObject& picture) {
    return std::int64_t(picture.width()) * picture.height() * 4;
}

// A plain copy of the box's pixels (all of them for a null box), outside any
// scissor, with the sampling the source's texture had.
void copyPicture(QOpenGLFramebufferObject& from, QOpenGLFramebufferObject& to, const QRect& box) {
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // A blit is clipped by the scissor box, so a scissor left on would cut the copy short.
    const GLboolean scissored = gl->glIsEnabled(GL_SCISSOR_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
    if (box.isNull())
        QOpenGLFramebufferObject::blitFramebuffer(&to, &from, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    else
        QOpenGLFramebufferObject::blitFramebuffer(&to, box, &from, box, GL_COLOR_BUFFER_BIT,
                                                  GL_NEAREST);
    if (scissored)
        gl->glEnable(GL_SCISSOR_TEST);
    copySampling(from, to);
}

} // namespace

void copySampling(const QOpenGLFramebufferObject& from, QOpenGLFramebufferObject& to) {
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    constexpr GLenum parameters[] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER,
                                     GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
    GLint values[4] = {};
    gl->glBindTexture(GL_TEXTURE_2D, from.texture());
    for (int i = 0; i < 4; ++i)
        gl->glGetTexParameteriv(GL_TEXTURE_2D, parameters[i], &values[i]);
    gl->glBindTexture(GL_TEXTURE_2D, to.texture());
    for (int i = 0; i < 4; ++i)
        gl->glTexParameteri(GL_TEXTURE_2D, parameters[i], values[i]);
    // Leaves no texture bound on the active unit; the earlier binding is not restored.
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

QOpenGLFramebufferObject* FigureFxResultCache::find(int layer, int figureId,
                                                    const FigureFxResultKey& key) {
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.layer == layer && e.figureId == figureId;
    });
    // An entry with another key stays in the list, so its picture can be reused for the next
    // result. A hit doesn't move the entry, so age counts from keeping, not from last use.
    if (entry == m_entries.end() || !(entry->key == key))
        return nullptr;
    ++hits;
    return entry->picture.get();
}

QOpenGLFramebufferObject* FigureFxResultCache::reserve(int layer, int figureId, QSize size) {
    if (size.isEmpty() || std::int64_t(size.width()) * size.height() * 4 > maxBytes)
        return nullptr;
    if (m_reserved && m_reserved->size() == size)
        return m_reserved.get();
    const auto old = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.layer == layer && e.figureId == figureId;
    });
    // The entry goes along with its picture, so find can't return a target that is being
    // overwritten. The old pixels are not cleared.
    if (old != m_entries.end() && old->picture && old->picture->size() == size) {
        m_reserved = std::move(old->picture);
        m_entries.erase(old);
    } else {
        m_reserved = makeRenderTarget(size, 0, TargetDepth::ColourOnly);
    }
    if (!m_reserved->isValid()) {
        m_reserved.reset();
        return nullptr;
    }
    return m_reserved.get();
}

void FigureFxResultCache::keep(int layer, int figureId, FigureFxResultKey key,
                               QOpenGLFramebufferObject& picture, const QRect& box) {
    Entry entry;
    // The reserved target is the picture, or takes its copy when it has the size.
    const bool written = &picture == m_reserved.get();
    if (m_reserved && m_reserved->size() == picture.size())
        entry.picture = std::move(m_reserved);
    // Drops a reserved target of another size.
    m_reserved.reset();
    const auto old = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.layer == layer && e.figureId == figureId;
    });
    if (old != m_entries.end()) {
        // Else the figure's older picture takes the copy when it has the size.
        if (!entry.picture && old->picture && old->picture->size() == picture.size())
            entry.picture = std::move(old->picture);
        m_entries.erase(old);
    }
    if (!entry.picture)
        entry.picture = makeRenderTarget(picture.size(), 0, TargetDepth::ColourOnly);
    if (!entry.picture || !entry.picture->isValid())
        return;
    const std::int64_t cost = costOf(*entry.picture);
    if (cost > maxBytes)
        return;
    // Ends at the latest with an empty list, since cost alone fits. With 48 entries kept, the
    // front one goes.
    while (!m_entries.empty() &&
           (int(m_entries.size()) >= maxEntries || bytes() + cost > maxBytes))
        m_entries.erase(m_entries.begin());
    // A null box stays null here and copies the whole picture.
    if (!written)
        copyPicture(picture, *entry.picture, box.intersected(QRect(QPoint(), picture.size())));
    entry.layer = layer;
    entry.figureId = figureId;
    entry.key = std::move(key);
    m_entries.push_back(std::move(entry));
}

void FigureFxResultCache::dropFigure(int figureId) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.figureId == figureId; });
}

void FigureFxResultCache::clear() {
    m_entries.clear();
    m_reserved.reset();
}

// A reserved target is not counted until it is kept.
std::int64_t FigureFxResultCache::bytes() const {
    std::int64_t total = 0;
    for (const Entry& e : m_entries)
        total += e.picture ? costOf(*e.picture) : 0;
    return total;
}
