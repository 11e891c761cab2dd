// Unions, growth and simplification of picture outlines at a caller's scale.
#include "geometry/ClipperCompat.h"
#include "geometry/ClipperUnits.h"
#include "geometry/ClipperUtil.h"

namespace ClipperUtil {

namespace {

// A loop whose scaled coordinates are not finite or too large comes back empty from scaledPath, so
// the size test drops it along with loops under 3 points; results therefore need not match the
// input by index.
ClipperLib::Paths scaledPaths(const std::vector<Contour>& loops, double scale) {
    ClipperLib::Paths paths;
    for (const Contour& loop : loops) {
        ClipperLib::Path path = detail::scaledPath(loop, scale);
        if (path.size() >= 3)
            paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<Contour> unscaledLoops(const ClipperLib::Paths& paths, double scale) {
    std::vector<Contour> loops;
    for (const ClipperLib::Path& path : paths) {
        if (path.size() >= 3)
            loops.push_back(detail::unscaledContour(path, scale));
    }
    return loops;
}

} // namespace

// Outers and holes come back as one flat list, and an empty result can also mean that Clipper
// failed.
std::vector<Contour> unionOutlines(const std::vector<Contour>& loops, double scale) {
    const ClipperLib::Paths paths = scaledPaths(loops, scale);
    ClipperLib::Paths out;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        // Under the non-zero rule a nested loop wound like its outer is absorbed (1 + 1 = 2),
        // while one wound the other way stays a hole (1 - 1 = 0).
        if (!clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero,
                             ClipperLib::pftNonZero))
            return {};
    } catch (const ClipperLib::clipperException&) {
        return {};
    }
    return unscaledLoops(out, scale);
}

std::vector<Contour> inflateOutlines(const std::vector<Contour>& loops, double delta, double scale,
                                     double arcTolerance) {
    ClipperLib::Paths out;
    try {
        // The miter limit of 2.0 has no effect on round joins. Tolerance and delta are scaled like
        // the points: at scale 100, a delta of 1.5 becomes 150 units.
        ClipperLib::ClipperOffset offset(2.0, arcTolerance * scale);
        offset.AddPaths(scaledPaths(loops, scale), ClipperLib::jtRound,
                        ClipperLib::etClosedPolygon);
        offset.Execute(out, delta * scale);
    } catch (const ClipperLib::clipperException&) {
        return {};
    }
    return unscaledLoops(out, scale);
}

// Each loop is simplified on its own and never below 3 points, so edges shared by two loops may
// come apart.
std::vector<Contour> simplifyOutlines(const std::vector<Contour>& loops, double tolerance,
                                      double scale) {
    ClipperLib::Paths out;
    for (const ClipperLib::Path& path : scaledPaths(loops, scale))
        out.push_back(ClipperCompat::simplifyPath(path, tolerance * scale, true));
    return unscaledLoops(out, scale);
}

} // namespace ClipperUtil
