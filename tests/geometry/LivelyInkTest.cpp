#include "brushes/BrushCatalogue.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "geometry/LivelyInk.h"
#include "model/StrokeBrushSettings.h"

#include <gtest/gtest.h>

namespace {

// Strokes are sampled beneath the brush catalogue, so they resolve a built-in
// brush's width jitter without it: for every built-in brush, set or unset, the
// result must be the catalogue's effective value.
TEST(BuiltinWidthJitter, IsTheCataloguesEffectiveValue) {
    for (int index = 0; index < kFirstStampId; ++index)
        for (const bool overridden : {false, true}) {
            StrokeBrushSettings brush(index);
            if (overridden) {
                brush.setOverride(BrushSetting::WidthJitterAmount, 0.4);
                brush.setOverride(BrushSetting::WidthJitterSpacing, 3);
            }
            EXPECT_EQ(builtinWidthJitterAmount(brush), effectiveWidthJitterAmount(brush))
                << index << " " << overridden;
            EXPECT_EQ(builtinWidthJitterSpacing(brush), effectiveWidthJitterSpacing(brush))
                << index << " " << overridden;
        }
}

} // namespace
