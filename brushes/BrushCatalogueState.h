#pragma once

#include "model/FillTextureSettings.h"
#include "model/StrokeBrushSettings.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

// Process-wide state of the brush catalogue; only the catalogue's own sources
// include this header, and the tests' guard that puts it back.

struct CatalogueEntry {
    int id = -1;
    QString name;
    QString category;
    QString key;
};

// An ordered id list with the strings kept at each id's position, found by
// id at once: a project's tens of thousands of entries register in turn.
class CatalogueList {
public:
    const CatalogueEntry* find(int id) const;
    CatalogueEntry* find(int id);
    bool contains(int id) const { return m_positions.contains(id); }
    QList<int> ids() const;
    void append(CatalogueEntry entry);
    bool remove(int id);
    void clear();
    const QList<CatalogueEntry>& entries() const { return m_entries; }

private:
    QList<CatalogueEntry> m_entries;
    QHash<int, qsizetype> m_positions; // the first entry of each id
};

struct TextureSlot {
    QPixmap pixmap;
    int width = 0;
    int height = 0;
    bool preserveColor = false;
};

struct BrushCatalogueState {
    bool texturesGenerated = false;
    bool stampTipsGenerated = false;
    std::vector<QPixmap> builtinTextureTiles;
    std::vector<QPixmap> stampTips;
    std::vector<QList<QPixmap>> stampVariants;
    std::vector<TextureSlot> textureSlots;
    CatalogueList packStamps;
    CatalogueList packBrushTextures;
    CatalogueList packFillTextures;
    CatalogueList userStamps;
    CatalogueList userTileTextures;
    CatalogueList projectStamps;
    CatalogueList projectTextures;
    QHash<int, StrokeBrushSettings> packBrushPresets;
    QHash<int, FillTextureSettings> packFillPresets;
    std::unordered_map<std::uint64_t, QPixmap> tintedTextureCache;
};

BrushCatalogueState& brushCatalogueState();
