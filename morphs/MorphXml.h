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

// The list entries the morph lists of one read may make in all, drawn on by
// one thread. Frames read on others draw on budgets of their own, which
// share a pool (what the read's budget holds less what they drew), and are
// charged to the read's in the body's order (takeAll).
class MorphReadBudget {
public:
    static constexpr qsizetype kEntries = 1 << 18;
    MorphReadBudget() = default;
    // A budget whose draws come out of `pool` too.
    explicit MorphReadBudget(std::atomic<qsizetype>& pool)
        : m_pool(&pool) {}

    // Takes `count` entries; false, taking none, when fewer are left.
    bool take(qsizetype count);
    // Takes what `drawn` gave, when it refused nothing and this has as much
    // left: then every draw on `drawn` would have been granted here, in the
    // same order. False, taking none, otherwise.
    bool takeAll(const MorphReadBudget& drawn);
    qsizetype left() const { return m_left; }
    qsizetype drawn() const { return kEntries - m_left; }
    // Nothing drawn on it, nothing refused.
    bool untouched() const { return m_left == kEntries && !m_refused; }

private:
    qsizetype m_left = kEntries;
    bool m_refused = false;
    std::atomic<qsizetype>* m_pool = nullptr;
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
