#pragma once

#include "assets/EmbeddedAssets.h"
#include "assets/StrokeBrushSettingsXml.h"

#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

class Group;
class Layer;

// Custom stamps and tile textures travel inside a project: a save embeds the
// ones its strokes, fills and brush presets use, and an open registers them
// on this machine and points those references at where they landed.

struct EmbeddedBrushAssets {
    EmbeddedAssets stamps;
    EmbeddedAssets textures;
};

// The user and project stamps and tile textures the layers, the clips' layers
// and the presets use, with their bytes; an entry of `loaded` (what the open
// project brought) keeps its bytes as they came.
EmbeddedBrushAssets collectEmbeddedBrushAssets(const std::vector<Layer>& layers,
                                               const ProjectBrushPresets& presets,
                                               const std::vector<Group>& clips,
                                               const EmbeddedBrushAssets& loaded);

// Forget the open project's stamps (textures): their catalogue slots are
// blanked and the list is emptied.
void clearEmbeddedStamps(EmbeddedAssets& stamps);
void clearEmbeddedTextures(EmbeddedAssets& textures);

// The custom brush references a body read met, each standing in its strokes
// as a placeholder index until the open registers what the body embeds.
struct EmbeddedReferences {
    struct Reference {
        QString kind; // empty for a bare number
        QString id;
        int stored = -1;
    };
    std::vector<Reference> references; // placeholder order
    std::map<std::pair<QString, QString>, int> byName;
    std::map<int, int> byStored;
    // Holds references of every kind, resolving none against what this
    // machine holds: for reading away from the thread that may look.
    bool holdsEveryKind = false;
};

// While one lives, its thread reads custom brush references (user and project
// stamps and tiles, by name or by a bare number in their ranges) into the
// ledger as placeholders, so nothing resolves against the project open
// before or against a stamp this machine happens to hold at that number.
class ScopedEmbeddedLoad {
public:
    explicit ScopedEmbeddedLoad(EmbeddedReferences& references);
    ~ScopedEmbeddedLoad();
    ScopedEmbeddedLoad(const ScopedEmbeddedLoad&) = delete;
    ScopedEmbeddedLoad& operator=(const ScopedEmbeddedLoad&) = delete;

private:
    EmbeddedReferences* m_previous;
};

// Inside a load: the placeholder for a named custom reference; -1 for other
// kinds or outside a load.
int embeddedLoadPlaceholder(const QString& kind, const QString& id, int stored);
// Inside a load: the placeholder for a bare number in the custom ranges; the
// number itself otherwise.
int embeddedLoadIndex(int stored);
// Whether a load is in force on this thread.
bool embeddedLoadActive();

// The decoded stamps and tiles of one project, in bytes: each distinct
// picture counts once, at the size it is used at.
constexpr qint64 kEmbeddedPictureBudget = 256ll << 20;

struct EmbeddedResolution {
    // Placeholder to the index it stands for.
    std::map<int, int> remap;
    // The stamps and textures the open could not install, each with why.
    QStringList leftOut;
};

// Registers the embedded items and answers every placeholder of the ledger:
// the embedded item it names, else what this machine holds, else 0 (the plain
// ink, or no fill texture). Each embedded stamp (texture) is matched with the
// installed user stamp (tile) of its id or registered as a project one; the
// lists' indexes and flags follow, and an item that cannot be taken in gets -1.
EmbeddedResolution resolveEmbeddedReferences(const EmbeddedReferences& references,
                                             EmbeddedAssets& stamps, EmbeddedAssets& textures);

// Puts the resolved indexes in place of the placeholders in the brushes and
// fill textures of every stroke and figure, and in the presets' keys.
void remapEmbeddedIndexes(const std::map<int, int>& remap, std::vector<Layer>& layers,
                          std::vector<Group>& clips, ProjectBrushPresets& presets);
