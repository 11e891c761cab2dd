/*
 * Copies the kind and id of the known brush indices into a map and makes such a map current for
 * one thread through a thread-local pointer. The XML writer asks threadBrushReferences() and, when
 * it gets a map, reads that instead of the registries.
 */
#include "assets/BrushReferenceSnapshot.h"

#include "assets/BrushAssetSources.h"
#include "assets/BrushTextureReference.h"
#include "assets/EmbeddedAssets.h"
#include "brushes/BrushCatalogue.h"

#include <QList>

namespace {
thread_local const BrushReferenceSnapshot* threadSnapshot = nullptr;
} // namespace

BrushReferenceSnapshot BrushReferenceSnapshot::capture() {
    // Every index a brush, stamp slot or texture of this run may carry.
    QList<int> indices = allBrushIndices();
    indices += fillTextureIds();
    if (const EmbeddedAssets* textures = brushAssetSources().projectTextures)
        for (const EmbeddedAsset& asset : textures->assets)
            indices.append(asset.index);
    BrushReferenceSnapshot snapshot;
    for (const int index : indices) {
        if (snapshot.references.count(index))
            continue;
        QString kind = brushTextureReferenceKind(index);
        QString id = brushTextureRefId(index);
        if (!kind.isEmpty() && !id.isEmpty())
            snapshot.references.emplace(index, std::make_pair(std::move(kind), std::move(id)));
    }
    return snapshot;
}

ScopedBrushReferences::ScopedBrushReferences(const BrushReferenceSnapshot& snapshot)
    : m_previous(threadSnapshot) {
    // Only the address is kept, so the snapshot must outlive this object.
    threadSnapshot = &snapshot;
}

ScopedBrushReferences::~ScopedBrushReferences() {
    // Scopes may nest, provided they end in reverse order on the thread that opened them.
    threadSnapshot = m_previous;
}

const BrushReferenceSnapshot* threadBrushReferences() {
    return threadSnapshot;
}
