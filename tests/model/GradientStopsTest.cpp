/*
 * Checks that GradientStops acts like a std::vector of GradientStop, however it stores its stops.
 * The first test runs a table of edits over lists of several sizes, does the same to a real vector
 * and compares the two through contents(). The second copies, moves and swaps lists of different
 * sizes and goes on using some of the results. Both build their lists with stopsOf(), so equal
 * counts give equal stops and expected values can be made afresh.
 */
#include "model/GradientStops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The stops as plain pairs, easy to compare and print.
std::vector<std::pair<double, int>> contents(const GradientStops& stops) {
    std::vector<std::pair<double, int>> out;
    for (const GradientStop& stop : stops)
        out.emplace_back(stop.position, stop.color.red());
    return out;
}

// Green and blue stay zero, so position and red tell the test's stops apart, and contents() reads
// nothing else.
GradientStop stop(double position, int red) {
    return {position, QColor(red, 0, 0)};
}

GradientStops stopsOf(int count) {
    GradientStops stops;
    for (int i = 0; i < count; ++i)
        stops.push_back(stop(0.1 * i, i));
    return stops;
}

} // namespace

// Every edit behaves as on a std::vector, whether the stops start in place
// (none or one) or on the heap, and whether the edit moves them across.
TEST(GradientStopsTest, EditsMatchAVectorInPlaceAndOnTheHeap) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to these plain function pointers. Each edit must do to
        // the list just what its reference does to the vector.
        void (*edit)(GradientStops&);
        void (*reference)(std::vector<GradientStop>&);
    };
    const Case cases[] = {
        {"push", [](GradientStops& s) { s.push_back(stop(0.9, 90)); },
         [](std::vector<GradientStop>& v) { v.push_back(stop(0.9, 90)); }},
        {"push a copy of its own front",
         [](GradientStops& s) {
             // front() of an empty vector is undefined, so size 0 leaves both sides alone.
             // Otherwise the pushed stop comes from the list itself and must arrive intact even if
             // the push moves the stops elsewhere.
             if (!s.empty())
                 s.push_back(s.front());
         },
         [](std::vector<GradientStop>& v) {
             if (!v.empty())
                 v.push_back(v.front());
         }},
        {"insert at front", [](GradientStops& s) { s.insert(s.begin(), stop(0.5, 50)); },
         [](std::vector<GradientStop>& v) { v.insert(v.begin(), stop(0.5, 50)); }},
        {"erase all but the first",
         [](GradientStops& s) {
             // With one stop the range is empty and nothing goes; with none, begin() + 1 would
             // pass the end.
             if (!s.empty())
                 s.erase(s.begin() + 1, s.end());
         },
         [](std::vector<GradientStop>& v) {
             if (!v.empty())
                 v.erase(v.begin() + 1, v.end());
         }},
        {"resize to four", [](GradientStops& s) { s.resize(4); },
         [](std::vector<GradientStop>& v) { v.resize(4); }},
        {"clear then push",
         [](GradientStops& s) {
             s.clear();
             s.push_back(stop(0.2, 20));
         },
         [](std::vector<GradientStop>& v) {
             v.clear();
             v.push_back(stop(0.2, 20));
         }},
        {"reverse",
         [](GradientStops& s) {
             s = GradientStops(std::vector<GradientStop>(s.rbegin(), s.rend()));
         },
         [](std::vector<GradientStop>& v) { std::reverse(v.begin(), v.end()); }},
    };
    // The resize to four grows sizes 0, 1 and 2 but cuts 5 down.
    for (int size : {0, 1, 2, 5}) {
        for (const Case& c : cases) {
            GradientStops stops = stopsOf(size);
            // Taken before the edit: if the two lists shared storage, the edit would show up here.
            const GradientStops untouched = stops;
            std::vector<GradientStop> reference(stops.begin(), stops.end());
            c.edit(stops);
            c.reference(reference);
            EXPECT_EQ(contents(stops), contents(GradientStops(reference)))
                << c.name << " from " << size;
            EXPECT_EQ(contents(untouched), contents(stopsOf(size)))
                << c.name << " from " << size << ": the copy kept its stops";
        }
    }
}

TEST(GradientStopsTest, CopiesAndMovesAcrossInPlaceAndHeap) {
    // Empty like stopsOf(0), but reached by way of three stops.
    GradientStops emptiedHeap = stopsOf(3);
    emptiedHeap.clear();
    for (const GradientStops& original : {stopsOf(0), stopsOf(1), stopsOf(3), emptiedHeap}) {
        GradientStops constructed(original);
        EXPECT_EQ(contents(constructed), contents(original)) << original.size();
        // Two pushes take an empty or single-stop copy past one stop, so it has to move to the
        // heap.
        constructed.push_back(stop(0.9, 90));
        constructed.push_back(stop(1.0, 100));
        EXPECT_EQ(constructed.size(), original.size() + 2);
        EXPECT_EQ(contents(constructed).back(), std::make_pair(1.0, 100));
    }
    for (int from : {0, 1, 3}) {
        for (int to : {0, 1, 3}) {
            GradientStops copied = stopsOf(to);
            copied = stopsOf(from);
            EXPECT_EQ(contents(copied), contents(stopsOf(from))) << from << " over " << to;

            GradientStops source = stopsOf(from);
            GradientStops moved = stopsOf(to);
            moved = std::move(source);
            EXPECT_EQ(contents(moved), contents(stopsOf(from))) << from << " moved over " << to;
            EXPECT_TRUE(source.empty()) << "a moved-from list is left empty, as a vector is";
            source.push_back(stop(0.3, 30));
            EXPECT_EQ(contents(source), contents(GradientStops{stop(0.3, 30)}));

            GradientStops a = stopsOf(from);
            GradientStops b = stopsOf(to);
            a.swap(b);
            EXPECT_EQ(contents(a), contents(stopsOf(to)));
            EXPECT_EQ(contents(b), contents(stopsOf(from)));
        }
    }
    // Two stops have indices 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(stopsOf(2).at(2), std::out_of_range);
}
