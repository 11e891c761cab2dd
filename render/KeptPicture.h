#pragma once

#include <QOpenGLFramebufferObject>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The canvas's scene as its last whole paint composed it, copied sample for
// sample into a target of its own, with the key of what that paint depended
// on and the current layer's figures as drawn. A paint with the same key and
// the same figures takes the picture and draws only the overlays; one where
// some figures changed redraws only their old and new boxes over it.
// Anything else makes the next paint whole.
class KeptPicture {
public:
    // A figure of the current layer: what it covers, in device pixels from
    // the target's top left, and a hash of what its drawing reads.
    struct FigureBox {
        int id = -1;
        QRect box;
        std::uint64_t drawn = 0;
        bool operator==(const FigureBox&) const = default;
    };

    // What the notices between two paints say.
    void drop() { m_stale = true; }
    // Something was edited: unless a figure's own record shows the change,
    // the next paint is whole.
    void sceneEdited() { m_edited = true; }

    // A picture kept for that key that no notice dropped since.
    bool usable(std::uint64_t key) const { return m_target && !m_stale && m_key == key; }
    bool edited() const { return m_edited; }
    const std::vector<FigureBox>& boxes() const { return m_boxes; }
    int layer() const { return m_layer; }
    int frame() const { return m_frame; }

    // The target the next keep blits into, made at that size with those
    // samples; null when it cannot be made so. Context current.
    QOpenGLFramebufferObject* targetFor(QSize size, int samples);
    QOpenGLFramebufferObject* target() const { return m_target.get(); }
    void keep(std::uint64_t key, int layer, int frame, std::vector<FigureBox> boxes);
    // Context current, or gone.
    void release();

private:
    std::unique_ptr<QOpenGLFramebufferObject> m_target;
    std::uint64_t m_key = 0;
    int m_layer = -1;
    int m_frame = -1;
    std::vector<FigureBox> m_boxes;
    bool m_edited = false;
    bool m_stale = true;
};

// The device box an edit repaint redraws over the kept picture: the old and
// new boxes of every figure whose box or drawing changed. Empty when none
// did; none when the figures came, went or changed their order, which only a
// whole paint draws.
std::optional<QRect> editRedrawBox(const std::vector<KeptPicture::FigureBox>& before,
                                   const std::vector<KeptPicture::FigureBox>& now);
