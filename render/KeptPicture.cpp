/*
 * Holds the target a whole paint is copied into and finds the box an edit must repaint. The caller
 * gets the target from targetFor(), blits into it, then calls keep().
 */
#include "render/KeptPicture.h"

#include "render/RenderTargets.h"

QOpenGLFramebufferObject* KeptPicture::targetFor(QSize size, int samples) {
    if (!m_target || m_target->size() != size || renderTargetSamples(m_target.get()) != samples)
        m_target = makeRenderTarget(size, samples, TargetDepth::ColourOnly);
    // A copy with other samples would not be the picture.
    if (!m_target->isValid() || renderTargetSamples(m_target.get()) != samples)
        m_target.reset();
    return m_target.get();
}

void KeptPicture::keep(std::uint64_t key, int layer, int frame, std::vector<FigureBox> boxes) {
    m_key = key;
    m_layer = layer;
    m_frame = frame;
    m_boxes = std::move(boxes);
    m_edited = false;
    // With no target the picture stays stale, whatever key was recorded.
    m_stale = !m_target;
}

void KeptPicture::release() {
    m_target.reset();
    m_stale = true;
}

std::optional<QRect> editRedrawBox(const std::vector<KeptPicture::FigureBox>& before,
                                   const std::vector<KeptPicture::FigureBox>& now) {
    if (before.size() != now.size())
        return std::nullopt;
    QRect box;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (before[i].id != now[i].id)
            return std::nullopt;
        // united() ignores a null box, so the first changed figure sets the result and a missing
        // old box adds nothing.
        if (before[i] != now[i])
            box = box.united(before[i].box).united(now[i].box);
    }
    return box;
}
