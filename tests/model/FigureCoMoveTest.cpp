/*
 * Checks the id groups of a figure through adding, lookup, removal and clean-up after loading. An
 * id belongs to at most one group and a group has at least two ids; adding and normalising both
 * keep to that.
 */
#include "model/Figure.h"

#include <gtest/gtest.h>

using Groups = std::vector<std::vector<int>>;

struct AddGroupCase {
    const char* name;
    Groups before;
    std::vector<int> added;
    Groups after;
};

class FigureAddCoMoveGroupTest : public ::testing::TestWithParam<AddGroupCase> {};

TEST_P(FigureAddCoMoveGroupTest, KeepsGroupsDisjointAndSorted) {
    const AddGroupCase& c = GetParam();
    Figure f;
    f.setCoMoveGroups(c.before);
    f.addCoMoveGroup(c.added);
    EXPECT_EQ(*f.coMoveGroups, c.after);
}

// An added group takes its ids out of older groups: adding {2, 3} to {1, 2} and {3, 4} leaves 1
// and 4 alone, and groups of one are dropped. Adding a group that exists already changes nothing,
// not even its place in the list.
INSTANTIATE_TEST_SUITE_P(
    Table, FigureAddCoMoveGroupTest,
    ::testing::Values(
        AddGroupCase{"SortsAndDropsRepeats", {}, {5, 3, 5}, {{3, 5}}},
        AddGroupCase{"SingleIdIgnored", {{3, 5}}, {4}, {{3, 5}}},
        AddGroupCase{"RepeatsCollapseToOne", {}, {4, 4}, {}},
        AddGroupCase{"ExistingGroupUnchanged", {{3, 5}, {1, 2}}, {5, 3}, {{3, 5}, {1, 2}}},
        AddGroupCase{"OldGroupsLoseTheIds", {{1, 2}, {3, 4}}, {2, 3}, {{2, 3}}},
        AddGroupCase{"RemainderKeepsOrder", {{1, 2, 3}, {7, 8}}, {3, 9}, {{1, 2}, {7, 8}, {3, 9}}}),
    [](const ::testing::TestParamInfo<AddGroupCase>& info) {
        return std::string(info.param.name);
    });

TEST(FigureCoMoveTest, LookupAndRemoval) {
    Figure f;
    f.setCoMoveGroups({{1, 2}, {3, 4}});
    ASSERT_NE(f.coMoveGroupOf(4), nullptr);
    EXPECT_EQ(*f.coMoveGroupOf(4), (std::vector<int>{3, 4}));
    EXPECT_EQ(f.coMoveGroupOf(9), nullptr);

    EXPECT_FALSE(f.removeCoMoveGroupsContaining({9}));
    EXPECT_FALSE(f.removeCoMoveGroupsContaining({}));
    EXPECT_EQ(f.coMoveGroups->size(), 2u);
    // One shared id removes the whole group, so 1 goes with 2, and the unknown 9 is ignored.
    EXPECT_TRUE(f.removeCoMoveGroupsContaining({9, 2}));
    EXPECT_EQ(*f.coMoveGroups, (Groups{{3, 4}}));
    EXPECT_TRUE(f.removeCoMoveGroupsContaining({3, 4}));
    EXPECT_TRUE(f.coMoveGroups->empty());
    EXPECT_FALSE(f.removeCoMoveGroupsContaining({3}));
}

TEST(FigureCoMoveTest, NormalizeLoadedGroups) {
    struct Case {
        Groups loaded;
        Groups normalized;
    };
    // The first group to list an id keeps it: {2, 7} loses its 2 to the group before, and the 7
    // left over is dropped.
    const Case cases[] = {
        {{{4, 2, 2}, {2, 7}}, {{2, 4}}},
        {{{9, 8}, {}, {8, 1, 5}, {6}}, {{8, 9}, {1, 5}}},
        {{{3, 3}}, {}},
    };
    for (const Case& c : cases) {
        Figure f;
        f.setCoMoveGroups(c.loaded);
        f.normalizeCoMoveGroups();
        EXPECT_EQ(*f.coMoveGroups, c.normalized);
        if (c.normalized.empty()) {
            // Equal addresses show that the figure reads the shared default object again and does
            // not hold an empty list of its own.
            EXPECT_EQ(&f.coMoveGroups.get(), &lazyRecordDefault<Groups>()) << "record freed";
        }
    }
}
