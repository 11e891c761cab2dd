#pragma once

#include "model/MorphChannel.h"

#include <atomic>
#include <vector>

class XmlReader;
class XmlWriter;

// "Morphs": one "Channel" per morph channel of a frame, with its driver,
// stops and their changes; nothing for none.
void writeMorphs(XmlWriter& writer, const std::vector<MorphChannel>& channels);
// Reads the "Morphs" element the reader stands on, appending its channels.
// Bad content is skipped, never grows a list past a fixed bound, and every
// list entry it makes is drawn from the budget in force (its own without one).
void readMorphs(XmlReader& reader, std::vector<MorphChannel>& channels);

// The list entries the morph lists of one read may make in all. Shared by
// the threads reading its frames.
class MorphReadBudget {
public:
    static constexpr qsizetype kEntries = 1 << 18;
    // Takes `count` entries; false, taking none, when fewer are left.
    bool take(qsizetype count);

private:
    std::atomic<qsizetype> m_left{kEntries};
};

// While one lives, every morph list its thread reads draws from one budget:
// `budget`, else the one in force on the thread, else a fresh one of its own.
// A whole load makes one, so however many "Morphs" elements a file holds,
// together they stay within one budget.
class ScopedMorphReadBudget {
public:
    explicit ScopedMorphReadBudget(MorphReadBudget* budget = nullptr);
    ~ScopedMorphReadBudget();
    ScopedMorphReadBudget(const ScopedMorphReadBudget&) = delete;
    ScopedMorphReadBudget& operator=(const ScopedMorphReadBudget&) = delete;
    // The budget in force on this thread; null outside every scope.
    static MorphReadBudget* current();

private:
    MorphReadBudget m_own;
    MorphReadBudget* m_previous;
};

// "MorphWeights": one "W" element (attributes "name" and "v") per channel;
// nothing for an empty map.
void writeMorphWeights(XmlWriter& writer, const MorphWeights& weights);
// Sets each named "W" child's weight ("v", 0 when missing); children without
// a name are skipped.
void readMorphWeights(XmlReader& reader, MorphWeights& weights);

// Indices a file may give a cubic change, a hole or a gradient stop change;
// larger ones are skipped so that a hostile file cannot make huge lists.
constexpr int MorphXmlMaxIndex = 4096;
