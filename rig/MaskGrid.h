#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

// A coarse raster of an area: one inside byte per square cell and, once
// computed, each cell's distance (in cells) to the nearest outside cell.
struct MaskGrid {
    int columns = 0;
    int rows = 0;
    double cellSize = 1.0;
    double originX = 0.0;
    double originY = 0.0;
    std::vector<std::uint8_t> mask;
    std::vector<float> insideDistance;

    // Outside the grid counts as outside.
    void computeInsideDistance();
};

// Marks the cells whose centre lies inside the loops by the even-odd rule.
void rasterizeOutlines(const std::vector<std::vector<QPointF>>& outlines, MaskGrid& grid);
// Squared distance in cells from every cell centre to the nearest non-zero
// cell; 1e12 everywhere without any.
std::vector<float> squaredDistanceTransform(const std::vector<std::uint8_t>& mask, int columns,
                                            int rows);
// The lower envelope of parabolas over n samples (work arrays v: n, z: n + 1).
void distanceTransform1D(const double* f, int n, double* d, int* v, double* z);
// Closed loops around the inside cells, the inside on their right (y down):
// outer loops have positive shoelace area, holes negative.
std::vector<std::vector<QPointF>> traceMaskBoundaries(const std::vector<std::uint8_t>& mask,
                                                      int columns, int rows, double cellSize,
                                                      double originX, double originY);
