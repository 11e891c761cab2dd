#include "model/LazyRecord.h"

#include "model/Segment.h"

#include <gtest/gtest.h>

#include <vector>

// An edit reaches only the record edited, never a copy sharing its value.
TEST(LazyRecordTest, EditingACopyLeavesTheOriginal) {
    LazyRecord<std::vector<int>> original;
    original.edit().push_back(1);
    LazyRecord<std::vector<int>> copy = original;
    copy.edit().push_back(2);
    EXPECT_EQ(original.get(), std::vector<int>{1});
    EXPECT_EQ(copy.get(), (std::vector<int>{1, 2}));

    LazyRecord<std::vector<int>> assigned = original;
    assigned = std::vector<int>{7};
    EXPECT_EQ(original.get(), std::vector<int>{1}) << "a whole assignment replaces a shared value";
    EXPECT_EQ(assigned.get(), std::vector<int>{7});
}

// A segment compares by values: a field set back to its default equals one
// never set, and reading a field does not count as setting it.
TEST(LazyRecordTest, SegmentsCompareByValue) {
    const Segment plain;
    Segment edited;
    edited.editSkinBones().push_back({3, {0, 0}, {0, 1}, true, 0.0});
    edited.shape.edit().spine = true;
    edited.editColorLink().link("swatch");
    EXPECT_NE(edited, plain);
    edited.editSkinBones().clear();
    edited.shape.edit().spine = false;
    edited.editColorLink().unlink();
    EXPECT_EQ(edited, plain);

    Segment read;
    EXPECT_EQ(read.shape->start, QPointF(-1.0, -1.0));
    EXPECT_EQ(&read.shape.get(), &plain.shape.get()) << "unset fields share one default";
}
