#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Solver preparations shared by every holder of equal inputs (copies of one
// figure, whatever their keys), kept while one of them is held. Inputs has
// hash() and ==; Prepared keeps its inputs in `inputs`.
template <typename Inputs, typename Prepared> class SharedPreparations {
public:
    // The preparation of these inputs; make(inputs) builds one when none is
    // held, outside the lock.
    template <typename Make> std::shared_ptr<const Prepared> get(Inputs inputs, Make make) {
        const std::uint64_t hash = inputs.hash();
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            if (auto found = find(inputs, hash))
                return found;
        }
        std::shared_ptr<const Prepared> made = make(std::move(inputs));
        const std::lock_guard<std::mutex> lock(m_lock);
        // Another thread may have made the same one meanwhile.
        if (auto found = find(made->inputs, hash))
            return found;
        m_entries.push_back({hash, made});
        return made;
    }

private:
    struct Entry {
        std::uint64_t hash = 0;
        std::weak_ptr<const Prepared> prepared;
    };

    std::shared_ptr<const Prepared> find(const Inputs& inputs, std::uint64_t hash) {
        std::erase_if(m_entries, [](const Entry& e) { return e.prepared.expired(); });
        for (const Entry& e : m_entries) {
            if (e.hash != hash)
                continue;
            std::shared_ptr<const Prepared> held = e.prepared.lock();
            if (held && held->inputs == inputs)
                return held;
        }
        return nullptr;
    }

    std::mutex m_lock;
    std::vector<Entry> m_entries;
};
