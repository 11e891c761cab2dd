#pragma once

// The catalogue brushes the code singles out, by their number in the one id
// space of brushes, textures and stamps (brushes/BrushCatalogue.h). A plain
// enum, so an int holding a brush index compares with the names as it is.
namespace BrushId {
enum Id : int {
    // The stroke brush whose width jitters along the stroke.
    LivelyInk = 52,
    // The first built-in stamp; Dense Foliage draws its leaves with its tip.
    Foliage = 100,
    DenseFoliage = 105,
};
} // namespace BrushId
