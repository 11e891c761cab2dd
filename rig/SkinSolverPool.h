#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Preparations and pose solves a solver has made so far in the process.
struct SkinSolverCounts {
    std::uint64_t preparations = 0;
    std::uint64_t solves = 0;
};

// Prepared solver states shared by the deformation threads, one per key. A
// state is read and written only while its entry's lock is held; the pool
// lock is always taken before an entry's lock, and a busy entry is waited
// for only after the pool lock is released. With 16 entries the least
// recently used idle one is recycled; when all are busy the pool grows.
// State needs `key`, `valid`, `useStamp` and `reset()`.
template <typename State> class SkinSolverPool {
public:
    static constexpr std::size_t Entries = 16;

    struct Entry {
        std::mutex lock;
        State state;
    };

    // The entry for the key, locked for the caller; `fresh` tells that its
    // state was reset and must be prepared.
    std::unique_lock<std::mutex> acquire(std::uint64_t key, State*& state, bool& fresh) {
        while (true) {
            std::unique_lock<std::mutex> pool(poolLock);
            Entry* found = nullptr;
            for (const auto& entry : entries) {
                if (entry->state.valid && entry->state.key == key) {
                    found = entry.get();
                    break;
                }
            }
            if (found) {
                pool.unlock();
                std::unique_lock<std::mutex> held(found->lock);
                // Another thread may have recycled it in between.
                if (!found->state.valid || found->state.key != key)
                    continue;
                stamp(found->state);
                state = &found->state;
                fresh = false;
                return held;
            }
            std::unique_lock<std::mutex> held;
            Entry* chosen = nullptr;
            if (entries.size() < Entries) {
                chosen = append(held);
            } else {
                for (const auto& entry : entries) {
                    std::unique_lock<std::mutex> tried(entry->lock, std::try_to_lock);
                    if (!tried.owns_lock())
                        continue;
                    if (!chosen || entry->state.useStamp < chosen->state.useStamp) {
                        chosen = entry.get();
                        held = std::move(tried);
                    }
                }
                if (!chosen)
                    chosen = append(held);
            }
            chosen->state.reset();
            chosen->state.key = key;
            chosen->state.valid = true;
            pool.unlock();
            stamp(chosen->state);
            state = &chosen->state;
            fresh = true;
            return held;
        }
    }

    std::size_t size() {
        std::lock_guard<std::mutex> pool(poolLock);
        return entries.size();
    }

    // The solver notes each preparation and each pose it solves.
    void countPreparation() { ++preparations; }
    void countSolve() { ++solves; }
    SkinSolverCounts counts() const { return {preparations.load(), solves.load()}; }

private:
    Entry* append(std::unique_lock<std::mutex>& held) {
        entries.push_back(std::make_unique<Entry>());
        held = std::unique_lock<std::mutex>(entries.back()->lock);
        return entries.back().get();
    }

    void stamp(State& state) { state.useStamp = useCounter.fetch_add(1); }

    std::mutex poolLock;
    std::vector<std::unique_ptr<Entry>> entries;
    std::atomic<std::uint64_t> useCounter{0};
    std::atomic<std::uint64_t> preparations{0};
    std::atomic<std::uint64_t> solves{0};
};
