/*
 * Checks how polyfills take their place in a figure's drawing order through placeholder segments
 * that sit among the real ones. A rebuild turns the draw-order code of each polyfill into a
 * placeholder position, and polyfillDrawOrder turns the position back into a code. Code 0 is the
 * bottom, 1 is the top, and a code n from 2 up puts the placeholder above n - 2 real segments.
 */
#include "model/Figure.h"

#include <gtest/gtest.h>

#include <set>

namespace {

Segment real(int id) {
    Segment s;
    s.id = id;
    return s;
}

Polyfill polyfill(int id, int drawOrder) {
    Polyfill p;
    p.id = id;
    p.drawOrder = drawOrder;
    return p;
}

// Segment ids bottom to top: real segments by id, placeholders as "P<polyfill id>".
std::vector<std::string> stack(const Figure& f) {
    std::vector<std::string> names;
    for (const Segment& s : f.segments) {
        const QString name =
            s.polyfillPlaceholder ? QString("P%1").arg(s.polyfillId) : QString::number(s.id);
        names.push_back(name.toStdString());
    }
    return names;
}

using Names = std::vector<std::string>;

} // namespace

TEST(FigurePlaceholderTest, PlaceholderRecord) {
    Figure f;
    f.appendSegment(real(1));
    f.insertPolyfillPlaceholder(3, 1);
    ASSERT_EQ(f.segments.size(), 2u);
    const Segment& p = f.segments[1];
    // The bitwise complement of the polyfill id, ~3 = -4, which keeps it apart from real ids and
    // from -1.
    EXPECT_EQ(p.id, -4);
    EXPECT_EQ(p.parent, -1);
    EXPECT_EQ(p.length, 0.0);
    EXPECT_EQ(p.thickness, 0.0);
    EXPECT_EQ(p.type, 0);
    EXPECT_TRUE(p.polyfillPlaceholder);
    EXPECT_EQ(p.polyfillId, 3);
}

TEST(FigurePlaceholderTest, InsertClampsAndReplaces) {
    Figure f;
    f.appendSegment(real(1));
    f.appendSegment(real(2));
    f.insertPolyfillPlaceholder(1, -5);
    EXPECT_EQ(stack(f), (Names{"P1", "1", "2"}));
    // A polyfill has one placeholder, so inserting it again moves it. Index 99 is clamped to the
    // end, as -5 was to the start.
    f.insertPolyfillPlaceholder(1, 99);
    EXPECT_EQ(stack(f), (Names{"1", "2", "P1"}));
    f.insertPolyfillPlaceholder(2, 1);
    EXPECT_EQ(stack(f), (Names{"1", "P2", "2", "P1"}));
    f.removePolyfillPlaceholders(1);
    EXPECT_EQ(stack(f), (Names{"1", "P2", "2"}));
    f.removePolyfillPlaceholders(7);
    EXPECT_EQ(stack(f), (Names{"1", "P2", "2"}));
}

TEST(FigurePlaceholderTest, IdsBelowOneGetNoPlaceholder) {
    // Their complement would be -1 ("none") or a real segment id.
    Figure f;
    f.appendSegment(real(0));
    f.insertPolyfillPlaceholder(0, 0);
    f.insertPolyfillPlaceholder(-1, 0);
    EXPECT_EQ(stack(f), (Names{"0"}));
}

struct RebuildCase {
    const char* name;
    int orderA;
    int orderB;
    Names expected;
};

class FigurePlaceholderRebuildTest : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(FigurePlaceholderRebuildTest, PlacesByDrawOrder) {
    const RebuildCase& c = GetParam();
    Figure f;
    f.appendSegment(real(0));
    f.appendSegment(real(1));
    f.polyfills = {polyfill(1, c.orderA), polyfill(2, c.orderB)};
    f.insertPolyfillPlaceholder(2, 0); // stale placeholders are dropped
    f.rebuildPolyfillPlaceholders();
    EXPECT_EQ(stack(f), c.expected);
}

// With two real segments, code 3 means above one of them, so between 0 and 1. Code 50 asks for 48
// and stops at the top. Polyfills with equal codes keep their list order.
INSTANTIATE_TEST_SUITE_P(
    Table, FigurePlaceholderRebuildTest,
    ::testing::Values(RebuildCase{"BothBottom", 0, 0, {"P1", "P2", "0", "1"}},
                      RebuildCase{"BothTop", 1, 1, {"0", "1", "P1", "P2"}},
                      RebuildCase{"BothMiddle", 3, 3, {"0", "P1", "P2", "1"}},
                      RebuildCase{"NegativeIsBottom", -4, 1, {"P1", "0", "1", "P2"}},
                      RebuildCase{"BeyondTheTop", 50, 2, {"P2", "0", "1", "P1"}}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

TEST(FigurePlaceholderTest, DrawOrderRoundTrips) {
    Figure f;
    for (int id = 0; id < 4; ++id)
        f.appendSegment(real(id));
    for (int code : {0, 1, 2, 3, 4, 5}) {
        f.polyfills = {polyfill(1, code)};
        f.rebuildPolyfillPlaceholders();
        const int expected = code == 2 ? 0 : code; // 2 puts it below 0 real segments
        EXPECT_EQ(f.polyfillDrawOrder(1), expected) << code;
    }
    // A polyfill without a placeholder reads as top.
    EXPECT_EQ(f.polyfillDrawOrder(9), 1);

    Figure empty;
    empty.polyfills = {polyfill(1, 1)};
    empty.rebuildPolyfillPlaceholders();
    // Without real segments bottom and top are the same place, and it reads back as 0 although 1
    // was stored.
    EXPECT_EQ(empty.polyfillDrawOrder(1), 0);
}

TEST(FigurePlaceholderTest, PolyfillsInDrawOrder) {
    Figure f;
    f.appendSegment(real(0));
    f.polyfills = {polyfill(1, 1), polyfill(2, 0), polyfill(3, 1), polyfill(4, 0)};
    f.rebuildPolyfillPlaceholders();
    // The stack is P2, P4, 0, P1, P3. The result holds indices into polyfills, not ids, so P2
    // gives 1 and P4 gives 3.
    EXPECT_EQ(f.polyfillsInDrawOrder(), (std::vector<int>{1, 3, 0, 2}));
    f.removePolyfillPlaceholders(2);
    // A polyfill that lost its placeholder is still listed, after those that have one.
    EXPECT_EQ(f.polyfillsInDrawOrder(), (std::vector<int>{3, 0, 2, 1}));
    EXPECT_TRUE(Figure().polyfillsInDrawOrder().empty());
}

TEST(FigurePlaceholderTest, RebuildGivesLoadedBadIdsUsablePlaceholders) {
    // A file may hold the default id -1, 0 or a repeated id.
    Figure f;
    f.appendSegment(real(0));
    f.appendSegment(real(1));
    f.polyfills = {polyfill(-1, 1), polyfill(0, 1), polyfill(2, 1), polyfill(2, 1)};
    f.rebuildPolyfillPlaceholders();

    std::set<int> segmentIds;
    for (const Segment& s : f.segments) {
        EXPECT_TRUE(segmentIds.insert(s.id).second) << "id " << s.id << " repeats";
        if (s.polyfillPlaceholder) {
            // The smallest usable polyfill id is 1, and ~1 = -2.
            EXPECT_LE(s.id, -2);
            EXPECT_EQ(s.id, Figure::placeholderId(s.polyfillId));
        }
    }
    EXPECT_EQ(f.segments.size(), 6u);
    // The lookup uses the ids held in polyfills, so the rebuild must store repaired ids there as
    // well as in the placeholders.
    for (const Polyfill& p : f.polyfills)
        EXPECT_GE(f.polyfillPlaceholderIndex(p.id), 0);
    EXPECT_EQ(f.segmentIndex(-1), -1);
}
