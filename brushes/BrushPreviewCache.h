#pragma once

#include "model/StrokeBrushSettings.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSize>

// Key of a row preview: everything that changes its pixels, so that two
// different previews can never share an entry.
struct BrushPreviewKey {
    StrokeBrushSettings settings;
    QSize size;
    QRgb colour = 0;

    bool operator==(const BrushPreviewKey& other) const {
        return settings == other.settings && size == other.size && colour == other.colour;
    }
};
size_t qHash(const BrushPreviewKey& key, size_t seed = 0);

// The row previews of every brush panel in the process: a picker made anew
// shows what an earlier one drew. The oldest entries go first.
class BrushPreviewCache {
public:
    static constexpr qsizetype kLimit = 192;

    static BrushPreviewCache& shared();

    // Null when the key has no preview yet.
    QPixmap find(const BrushPreviewKey& key) const;
    void insert(const BrushPreviewKey& key, const QPixmap& pixmap);
    // After stamp or texture images changed under their brush index.
    void clear();

private:
    QHash<BrushPreviewKey, QPixmap> m_pixmaps;
    QList<BrushPreviewKey> m_order;
};
