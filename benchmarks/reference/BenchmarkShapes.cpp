/*
 * Builds the shapes from formulas alone, with no random input, so the same count gives the same
 * points on each run.
 */
#include "reference/BenchmarkShapes.h"

#include "geometry/ClipperUtil.h"

#include <cmath>
#include <numbers>

std::vector<BlobContourSet> strokeRegions(int count) {
    std::vector<BlobContourSet> regions;
    for (int i = 0; i < count; ++i) {
        std::vector<QPointF> chain;
        std::vector<double> widths;
        // Stroke 13 starts at (60, 20). A chain is 39 units long against a column step of 20,
        // which makes neighbours overlap.
        const QPointF origin(20.0 * (i % 10), 20.0 * (i / 10));
        for (int k = 0; k < 40; ++k) {
            chain.push_back(origin + QPointF(k, 10 * std::sin(k * 0.3 + i)));
            // Widths swing between about 2 and 10.
            widths.push_back(6 + 4 * std::sin(k * 0.2));
        }
        for (BlobContourSet& r :
             ClipperUtil::strokeSilhouetteFromSampleChain(chain, widths, false, 0))
            regions.push_back(std::move(r));
    }
    return regions;
}

std::vector<std::vector<QPointF>> outlineWithTenHoles(int outline) {
    std::vector<std::vector<QPointF>> contours(1);
    for (int i = 0; i < outline; ++i) {
        const double a = 2 * std::numbers::pi * i / outline;
        // The radius stays within 380 to 420 over nine waves. Holes reach at most 290 from the
        // centre, so a finely divided outline clears them.
        const double r = 400 + 20 * std::sin(a * 9);
        contours[0].emplace_back(r * std::cos(a), r * std::sin(a));
    }
    for (int h = 0; h < 10; ++h) {
        const double a = 2 * std::numbers::pi * h / 10;
        std::vector<QPointF> hole;
        for (int i = 0; i < 24; ++i) {
            // Holes wind the same way as the outline; code that needs them opposite has to turn
            // them.
            const double b = 2 * std::numbers::pi * i / 24;
            hole.emplace_back(250 * std::cos(a) + 40 * std::cos(b),
                              250 * std::sin(a) + 40 * std::sin(b));
        }
        contours.push_back(hole);
    }
    return contours;
}
