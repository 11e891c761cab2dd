/*
 * Drives one LayerKeys through a chain of edits and, after each, compares its position lookups
 * with a plain walk over the same keys as a map. The edits are table entries that run in order on
 * one shared object, so a stale position left by one of them shows up under that edit's name. The
 * second test covers equality, against a std::map and against another LayerKeys.
 */
#include "model/LayerKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

namespace {

// Every place and key of the order, and the count before every frame around
// the keys, as a walk over the map finds them.
void expectOrderMatchesMap(const LayerKeys& keys, const std::string& step) {
    // Reading through the map reference keeps the expected values independent of indexOf, keyAt
    // and countBefore.
    const std::map<int, Frame>& map = keys;
    int index = 0;
    for (const auto& [key, frame] : map) {
        EXPECT_EQ(keys.indexOf(key), index) << step << ": key " << key;
        EXPECT_EQ(keys.keyAt(index), key) << step << ": index " << index;
        ++index;
    }
    // The range starts below the lowest key used here, 0, and ends on the highest, 40, so frames
    // before, on and between keys are asked about.
    for (int frame = -2; frame <= 40; ++frame) {
        // lower_bound stops at the first key not below the frame, so a key on the frame itself
        // isn't counted: with keys 2, 5 and 9, frame 5 gives 1 and frame 6 gives 2.
        const int before = int(std::distance(map.begin(), map.lower_bound(frame)));
        EXPECT_EQ(keys.countBefore(frame), before) << step << ": frame " << frame;
        if (!map.contains(frame)) {
            EXPECT_EQ(keys.indexOf(frame), -1) << step << ": frame " << frame;
        }
    }
}

struct KeyEdit {
    const char* name;
    std::function<void(LayerKeys&)> apply;
};

} // namespace

// Each edit runs on the keys the edits before it left, so that inserts land
// before, between and after kept keys and erases take the first, a middle and
// the last one.
TEST(LayerKeysTest, OrderFollowsEveryEdit) {
    const std::vector<KeyEdit> edits = {
        {"operator[] in order",
         [](LayerKeys& k) {
             for (const int key : {2, 5, 9})
                 k[key];
         }},
        {"operator[] on a key", [](LayerKeys& k) { k[5].tweenType = 2; }},
        {"operator[] before the first", [](LayerKeys& k) { k[0]; }},
        {"try_emplace between", [](LayerKeys& k) { k.try_emplace(7); }},
        {"try_emplace on a key", [](LayerKeys& k) { k.try_emplace(7); }},
        {"emplace after the last", [](LayerKeys& k) { k.emplace(30, Frame()); }},
        {"insert between",
         [](LayerKeys& k) {
             k.insert({3, Frame()});
         }},
        {"insert_or_assign new and kept",
         [](LayerKeys& k) {
             k.insert_or_assign(4, Frame());
             k.insert_or_assign(4, Frame());
         }},
        {"insert a range",
         [](LayerKeys& k) {
             const std::map<int, Frame> more{{1, Frame()}, {12, Frame()}, {30, Frame()}};
             k.insert(more.begin(), more.end());
         }},
        {"erase the first by key", [](LayerKeys& k) { EXPECT_EQ(k.erase(0), 1u); }},
        {"erase no key", [](LayerKeys& k) { EXPECT_EQ(k.erase(6), 0u); }},
        {"erase a middle by iterator", [](LayerKeys& k) { k.erase(k.find(5)); }},
        {"erase the last by iterator", [](LayerKeys& k) { k.erase(std::prev(k.end())); }},
        {"erase a range",
         [](LayerKeys& k) {
             // Keys here are 1, 2, 3, 4, 7, 9 and 12. The end iterator isn't erased, so 3, 4 and 7
             // go and the returned iterator stands on 9.
             const auto next = k.erase(k.find(3), k.find(9));
             EXPECT_EQ(next->first, 9);
         }},
        {"assign a map",
         [](LayerKeys& k) {
             k = std::map<int, Frame>{{8, Frame()}, {1, Frame()}};
         }},
        {"assign a list",
         [](LayerKeys& k) {
             k = {{20, Frame()}, {10, Frame()}, {15, Frame()}};
         }},
        {"copy",
         [](LayerKeys& k) {
             const LayerKeys copy = k;
             k = copy;
             k[11];
         }},
        {"swap",
         [](LayerKeys& k) {
             LayerKeys other{{6, Frame()}};
             k.swap(other);
             expectOrderMatchesMap(other, "swapped away");
         }},
        {"replace a middle range",
         [](LayerKeys& k) {
             for (const int key : {2, 9, 14, 25})
                 k[key].tweenType = key;
             Frame kept;
             kept.tweenType = 99;
             // The swap left only 6, so the keys are now 2, 6, 9, 14 and 25. Both bounds belong to
             // the range: 14 is taken out along with 6 and 9, and 2, 7, 8, 13 and 25 remain.
             const auto taken = k.replaceRange(6, 14, {{7, Frame()}, {8, kept}, {13, Frame()}});
             EXPECT_EQ(taken.size(), 3u) << "6, 9 and 14 taken";
             EXPECT_EQ(taken.at(9).tweenType, 9);
             EXPECT_EQ(k.at(8).tweenType, 99);
             EXPECT_FALSE(k.contains(14));
         }},
        {"replace a range with nothing and an empty range with keys",
         [](LayerKeys& k) {
             // Key 2 alone lies in 0 to 2, so one frame comes back.
             EXPECT_EQ(k.replaceRange(0, 2, {}).size(), 1u);
             EXPECT_TRUE(k.replaceRange(30, 40, {{30, Frame()}, {40, Frame()}}).empty());
         }},
        {"clear then refill",
         [](LayerKeys& k) {
             k.clear();
             k[1];
         }},
    };
    LayerKeys keys;
    expectOrderMatchesMap(keys, "empty");
    for (const KeyEdit& edit : edits) {
        edit.apply(keys);
        expectOrderMatchesMap(keys, edit.name);
    }
}

TEST(LayerKeysTest, ComparesAsItsMap) {
    const LayerKeys keys{{0, Frame()}, {4, Frame()}};
    const std::map<int, Frame> same{{0, Frame()}, {4, Frame()}};
    EXPECT_TRUE(keys == same);
    EXPECT_TRUE(keys == LayerKeys(same));
    LayerKeys changed = keys;
    // A frame's content changes here, not the keys, so equality must look at the frames too.
    changed[4].tweenType = 1;
    EXPECT_FALSE(changed == keys);
}
