#pragma once

#include "model/FigureFx.h"

#include <QOpenGLFramebufferObject>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// What a figure's effect result depends on: the figure as drawn, the effects
// with their own parameters, and the view, targets, time and resolved colours
// the passes read.
struct FigureFxResultKey {
    QString content;
    std::uint64_t render = 0;
    std::vector<FigureFx> stack;

    bool operator==(const FigureFxResultKey& other) const = default;
};

// The effect result of each figure drawn with effects (the picture before its
// composite with the figure's opacity), one per layer and figure, so that a
// frame change re-renders only the figures whose key changed. Copies are made
// and dropped with the canvas's context current.
class FigureFxResultCache {
public:
    static constexpr int maxEntries = 48;
    static constexpr std::int64_t maxBytes = 402653184;

    // The figure's kept result when it was made under this key.
    QOpenGLFramebufferObject* find(int layer, int figureId, const FigureFxResultKey& key);
    // The target the figure's next result is to be kept in, for a chain to
    // write its last pass straight into: the figure's kept picture when it has
    // the size (its result goes), else a new one; null when none can be made.
    // It stays reserved until the next keep or clear.
    QOpenGLFramebufferObject* reserve(int layer, int figureId, QSize size);
    // Keeps the picture as the figure's result, in place of the one it had:
    // the reserved target itself when the picture is that, else a copy; the
    // oldest results go while there are too many or they are too large.
    // A box (pixels from the bottom left) copies only that part: the one the
    // passes computed, all a composite of the result reads.
    void keep(int layer, int figureId, FigureFxResultKey key, QOpenGLFramebufferObject& picture,
              const QRect& box = QRect());
    void dropFigure(int figureId);
    void clear();

    int size() const { return int(m_entries.size()); }
    std::int64_t bytes() const;
    // Finds that gave a kept result.
    int hits = 0;

private:
    struct Entry {
        int layer = 0;
        int figureId = 0;
        FigureFxResultKey key;
        std::unique_ptr<QOpenGLFramebufferObject> picture;
    };
    std::vector<Entry> m_entries; // oldest first
    std::unique_ptr<QOpenGLFramebufferObject> m_reserved;
};

// Gives a texture the sampling of another, so that a composite reads it as it
// read that one.
void copySampling(const QOpenGLFramebufferObject& from, QOpenGLFramebufferObject& to);
