#pragma once

#include <QString>

#include <map>
#include <utility>

// The kind and id that name each brush index in a saved file, as the
// catalogue and the stamp and texture registries give them at one moment.
// Taken on the GUI thread with the rest of a save's copy of the scene, so the
// save thread names its brush references without reading the registries,
// which opening a project or adding a stamp may change meanwhile.
struct BrushReferenceSnapshot {
    static BrushReferenceSnapshot capture();

    // Index -> {kind, id}; an index without both is left out.
    std::map<int, std::pair<QString, QString>> references;
};

// While one lives, its thread names brush references from the snapshot
// instead of the live catalogue; it puts back what the thread used before.
class ScopedBrushReferences {
public:
    explicit ScopedBrushReferences(const BrushReferenceSnapshot& snapshot);
    ~ScopedBrushReferences();
    ScopedBrushReferences(const ScopedBrushReferences&) = delete;
    ScopedBrushReferences& operator=(const ScopedBrushReferences&) = delete;

private:
    const BrushReferenceSnapshot* m_previous;
};

// The snapshot in force on this thread; null when references are live.
const BrushReferenceSnapshot* threadBrushReferences();
