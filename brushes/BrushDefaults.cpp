/*
 * Looks up the tuning of the built-in stamps in small inline tables, one per setting, and answers
 * yes/no and leaf questions about a brush id. The numeric getters pass their table and a general
 * value to tuned(), so an id without a row is an ordinary case, not an error. The leaf helpers
 * single out DenseFoliage and give other ids a plain single-tip answer. No state is kept here.
 */
#include "brushes/BrushDefaults.h"

#include "model/BrushId.h"

#include <initializer_list>

namespace {

// One table row: the ids that share a value. An initializer_list does not own its elements, and
// the arrays behind a getter's braces last only until its return expression ends, so rows must not
// be stored.
struct Tuned {
    std::initializer_list<int> ids;
    double value;
};

// The value of the first row that lists the brush, else the general default.
double tuned(int brushIndex, double general, std::initializer_list<Tuned> rows) {
    // Rows are searched in order, so an id listed twice takes the earlier value. In
    // defaultSpacing(), 107 misses the first two rows, matches the third and gives 0.18, while 50
    // matches none and gives 0.4.
    for (const Tuned& row : rows)
        for (int id : row.ids)
            if (id == brushIndex)
                return row.value;
    return general;
}

bool oneOf(int brushIndex, std::initializer_list<int> ids) {
    for (int id : ids)
        if (id == brushIndex)
            return true;
    return false;
}

} // namespace

double defaultSpacing(int i) {
    return tuned(i, 0.4,
                 {{{100}, 0.55},
                  {{101}, 1.2},
                  {{102, 107, 111, 112}, 0.18},
                  {{103}, 0.6},
                  {{104}, 0.8},
                  {{BrushId::DenseFoliage}, 0.35},
                  {{106}, 0.28},
                  {{108}, 0.22},
                  {{109}, 0.3}});
}

double defaultAngleOffset(int i) {
    return tuned(i, 0.0, {{{102}, 90.0}});
}

double defaultSizeMultiplier(int i) {
    return tuned(i, 1.0, {{{106}, 2.2}, {{108}, 0.5}});
}

double defaultScatterAmount(int i) {
    return tuned(i, 0.0,
                 {{{100, 108}, 0.05},
                  {{103, BrushId::DenseFoliage}, 0.2},
                  {{104}, 0.3},
                  {{106}, 0.55},
                  {{109}, 0.35}});
}

// Here the general value is the widest one, and a row narrows it.
double defaultAngleJitter(int i) {
    return tuned(i, 360.0, {{{100}, 35.0}, {{102, 111}, 5.0}, {{103}, 12.0}, {{109}, 10.0}});
}

double defaultScaleJitter(int i) {
    return tuned(i, 0.2,
                 {{{100, 109}, 0.3},
                  {{101}, 0.25},
                  {{102, 111}, 0.1},
                  {{103, BrushId::DenseFoliage}, 0.35},
                  {{104, 106}, 0.4},
                  {{107, 108, 112}, 0.02}});
}

// The shared table type holds doubles; a fractional entry would be truncated by the cast. 108
// gives 7, 112 gives 3, unlisted ids 1.
std::int32_t defaultCountPerStep(int i) {
    return std::int32_t(tuned(i, 1, {{{107, 112}, 3}, {{108}, 7}}));
}

// stampPreviewFollowsPath() tests this result against zero, so moving an id into or out of the 0
// row changes its preview too.
std::int32_t defaultOrientationMode(int i) {
    return std::int32_t(
        tuned(i, 1, {{{101, 104, BrushId::DenseFoliage, 106, 108, 109}, 0}, {{102, 111}, 2}}));
}

double defaultHueJitter(int i) {
    return tuned(i, 0.0,
                 {{{100}, 22.0},
                  {{102, 111}, 5.0},
                  {{103}, 14.0},
                  {{104}, 8.0},
                  {{BrushId::DenseFoliage}, 15.0},
                  {{106}, 4.0},
                  {{109}, 18.0}});
}

double defaultLightnessJitter(int i) {
    return tuned(i, 0.0,
                 {{{100, 109}, 28.0},
                  {{102, BrushId::DenseFoliage, 111}, 12.0},
                  {{103}, 24.0},
                  {{104}, 18.0},
                  {{106}, 7.0},
                  {{107, 112}, 1.0},
                  {{108}, 5.0}});
}

double defaultSaturationJitter(int i) {
    return tuned(i, 0.0,
                 {{{100}, 10.0},
                  {{103, 108}, 8.0},
                  {{104, 107, 112}, 5.0},
                  {{BrushId::DenseFoliage}, 15.0},
                  {{106}, 4.0},
                  {{109}, 12.0}});
}

double defaultAlphaJitter(int i) {
    return tuned(i, 0.0,
                 {{{100}, 0.1},
                  {{103, 107, 112}, 0.08},
                  {{104}, 0.2},
                  {{BrushId::DenseFoliage}, 0.15},
                  {{106}, 0.35},
                  {{108}, 0.25},
                  {{109}, 0.12}});
}

double defaultAspectRatio(int i) {
    return tuned(i, 1.0, {{{102, 111}, 0.4}, {{103, 109}, 0.25}});
}

double defaultEndFade(int i) {
    return tuned(i, 0.0, {{{102, 111}, 0.1}, {{BrushId::DenseFoliage}, 0.05}});
}

int stampTipSourceId(int i) {
    return i == BrushId::DenseFoliage ? BrushId::Foliage : i;
}

// Gives 1, not 0, for a brush without a layout, although stampLeafLayout() is then empty; the
// count must not be used to index that span.
int stampLeafCount(int i) {
    return i == BrushId::DenseFoliage ? int(denseFoliageLeafLayout().size()) : 1;
}

std::span<const StampLeaf> stampLeafLayout(int i) {
    if (i == BrushId::DenseFoliage)
        return denseFoliageLeafLayout();
    return {};
}

bool stampRandomFlipX(int i) {
    return !oneOf(i, {102, 111});
}

bool stampSymmetricScatter(int i) {
    return !oneOf(i, {103, 109});
}

// True for modes 1 and 2, hence also for unlisted ids: 102 has mode 2 and follows the path, 101
// has mode 0 and does not.
bool stampPreviewFollowsPath(int i) {
    return defaultOrientationMode(i) != 0;
}
