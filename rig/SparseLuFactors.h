#pragma once

#include <cstdint>
#include <vector>

// The sparse LU factors of a square system in plain compressed columns, with
// a solve that takes any number of right-hand sides at once. Each column's
// result comes out of the same operations in the same order whatever the
// number of columns, so a batch of poses solved together matches each pose
// solved alone to the bit, while the factors are read once for all of them.
class SparseLuFactors {
public:
    struct Entry {
        int row = 0;
        int col = 0;
        double value = 0.0;
    };

    // Factorises the system given by its entries (duplicates add up); false
    // when it is singular.
    bool factorise(const std::vector<Entry>& entries, int size);
    int size() const { return n; }
    // `values` holds `columns` right-hand sides row by row (row i, column j
    // at i * columns + j) and receives the solutions the same way.
    void solve(std::vector<double>& values, int columns) const;

private:
    int n = 0;
    std::vector<int> rowTarget;  // row i of the system goes to rowTarget[i]
    std::vector<int> colSource;  // unknown i comes from colSource[i]
    std::vector<int> lowerStart; // unit lower factor, entries below the diagonal
    std::vector<int> lowerRows;
    std::vector<double> lowerValues;
    std::vector<int> upperStart; // upper factor, entries above the diagonal
    std::vector<int> upperRows;
    std::vector<double> upperValues;
    std::vector<double> diagonal;
};
