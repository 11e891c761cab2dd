// Eigen's supernodal sparse LU makes the factors; they are copied out into
// plain columns so that the solve is ours and reads them once per batch.
#include "rig/SparseLuFactors.h"

#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include <cstddef>

namespace {

using SparseMatrix = Eigen::SparseMatrix<double>;
using LuSolver = Eigen::SparseLU<SparseMatrix, Eigen::COLAMDOrdering<int>>;

// Entries are gathered per column first, because the upper factor is filled from two sources and
// its column sizes are unknown until both are read.
struct Columns {
    std::vector<std::vector<std::pair<int, double>>> entries;
    explicit Columns(int n)
        : entries(std::size_t(n)) {}
    // Appends to `rows` and `values` without emptying them, so the caller clears both first.
    // `start` gets one offset more than there are columns: columns of 2, 0 and 1 entries give 0,
    // 2, 2, 3, and column c lies in [start[c], start[c + 1]).
    void flatten(std::vector<int>& start, std::vector<int>& rows, std::vector<double>& values) {
        start.assign(1, 0);
        for (const auto& column : entries) {
            for (const auto& [row, value] : column) {
                rows.push_back(row);
                values.push_back(value);
            }
            start.push_back(int(rows.size()));
        }
    }
};

// Two columns side by side in one register, read and written in place.
typedef double Pair __attribute__((vector_size(16), aligned(8), may_alias));

// A copy of K neighbouring values of one row. K must be 1 or even: K / 2 pairs cover the row, so
// an odd K above 1 would lose its last column.
template <int K> struct Row {
    static constexpr int Pairs = K / 2;
    Pair p[Pairs > 0 ? Pairs : 1];
    double single = 0.0;

    void load(const double* x) {
        if constexpr (K == 1)
            single = *x;
        else
            for (int j = 0; j < Pairs; ++j)
                p[j] = reinterpret_cast<const Pair*>(x)[j];
    }
    void store(double* x) const {
        if constexpr (K == 1)
            *x = single;
        else
            for (int j = 0; j < Pairs; ++j)
                reinterpret_cast<Pair*>(x)[j] = p[j];
    }
    // target -= v * this, column by column
    void subtractFrom(double* target, double v) const {
        if constexpr (K == 1) {
            *target -= v * single;
        } else {
            // With an odd stride a row may start on an address aligned to 8 bytes but not 16,
            // which is why Pair lowers its alignment.
            Pair* t = reinterpret_cast<Pair*>(target);
            const Pair vv = {v, v};
            for (int j = 0; j < Pairs; ++j)
                t[j] -= vv * p[j];
        }
    }
    // Both branches really divide. Multiplying by 1 / d in one of them would round differently and
    // make a result depend on the batch width.
    void divide(double d) {
        if constexpr (K == 1) {
            single /= d;
        } else {
            const Pair dd = {d, d};
            for (int j = 0; j < Pairs; ++j)
                p[j] /= dd;
        }
    }
};

// The columns [0, K) of the rows `stride` values apart, each column on its
// own: x_r -= v * x_c under the lower factor, then x_c /= d and x_r -= v * x_c
// under the upper one.
template <int K>
void substitute(int n, std::size_t stride, const std::vector<int>& lowerStart,
                const std::vector<int>& lowerRows, const std::vector<double>& lowerValues,
                const std::vector<int>& upperStart, const std::vector<int>& upperRows,
                const std::vector<double>& upperValues, const std::vector<double>& diagonal,
                double* x) {
    // For the lower factor 1, 0; 0.5, 1 and the upper 2, 1; 0, 3, the right side (4, 5) becomes
    // (4, 3) going forward; going back, 3 / 3 = 1, then (4 - 1 * 1) / 2 = 1.5, so the solution is
    // (1.5, 1).
    Row<K> source;
    // Ascending order matters: lower entries lie in rows below c, so row c has had all its
    // subtractions when it is loaded. The unit diagonal needs no division.
    for (int c = 0; c < n; ++c) {
        source.load(x + std::size_t(c) * stride);
        for (int e = lowerStart[std::size_t(c)]; e < lowerStart[std::size_t(c) + 1]; ++e)
            source.subtractFrom(x + std::size_t(lowerRows[std::size_t(e)]) * stride,
                                lowerValues[std::size_t(e)]);
    }
    // Descending for the same reason, as upper entries lie in rows above c. The quotient is stored
    // before it is spread to those rows.
    for (int c = n - 1; c >= 0; --c) {
        double* row = x + std::size_t(c) * stride;
        source.load(row);
        source.divide(diagonal[std::size_t(c)]);
        source.store(row);
        for (int e = upperStart[std::size_t(c)]; e < upperStart[std::size_t(c) + 1]; ++e)
            source.subtractFrom(x + std::size_t(upperRows[std::size_t(e)]) * stride,
                                upperValues[std::size_t(e)]);
    }
}

} // namespace

bool SparseLuFactors::factorise(const std::vector<Entry>& entries, int size) {
    // Stays 0 until everything below has succeeded, so after a failure size() is 0 and solve()
    // leaves its values alone.
    n = 0;
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(entries.size());
    for (const Entry& e : entries)
        triplets.emplace_back(e.row, e.col, e.value);
    SparseMatrix matrix(size, size);
    matrix.setFromTriplets(triplets.begin(), triplets.end());
    matrix.makeCompressed();
    LuSolver lu;
    lu.analyzePattern(matrix);
    lu.factorize(matrix);
    if (lu.info() != Eigen::Success)
        return false;
    rowTarget.assign(std::size_t(size), 0);
    colSource.assign(std::size_t(size), 0);
    // Both arrays are permutations of 0 to size - 1: one places the right side in pivot order, the
    // other picks the unknowns back out of the column order.
    for (int i = 0; i < size; ++i) {
        rowTarget[std::size_t(i)] = lu.rowsPermutation().indices()[i];
        colSource[std::size_t(i)] = lu.colsPermutation().indices()[i];
    }
    // The supernodes hold each column's rows of its diagonal block (upper
    // part, diagonal, lower part) and below them the rest of the lower part;
    // the upper part above the supernodes is a plain sparse matrix.
    const auto& L = lu.matrixL().m_mapL;
    const auto& U = lu.matrixU().m_mapU;
    Columns lower(size), upper(size);
    diagonal.assign(std::size_t(size), 0.0);
    // nsuper() is the index of the last supernode, not their number, hence the <=.
    for (Eigen::Index s = 0; s <= L.nsuper(); ++s) {
        const int first = L.supToCol()[s], last = L.supToCol()[s + 1];
        // The columns of a supernode share one row list, stored under its first column; just the
        // values are separate for each column.
        const int rowStart = L.rowIndexPtr()[first], rowEnd = L.rowIndexPtr()[first + 1];
        for (int c = first; c < last; ++c) {
            const double* values = L.valuePtr() + L.colIndexPtr()[c];
            for (int i = rowStart; i < rowEnd; ++i) {
                const int row = L.rowIndex()[i];
                const double v = values[i - rowStart];
                if (row == c)
                    diagonal[std::size_t(c)] = v;
                else if (v != 0.0)
                    (row > c ? lower : upper).entries[std::size_t(c)].emplace_back(row, v);
            }
        }
    }
    // These entries join those taken from the diagonal blocks, and together they make the whole
    // upper factor. Zeros are dropped in both places, since they would subtract nothing.
    for (int c = 0; c < size; ++c)
        for (std::remove_reference_t<decltype(U)>::InnerIterator it(U, c); it; ++it)
            if (it.value() != 0.0)
                upper.entries[std::size_t(c)].emplace_back(int(it.index()), it.value());
    lowerRows.clear();
    lowerValues.clear();
    upperRows.clear();
    upperValues.clear();
    lower.flatten(lowerStart, lowerRows, lowerValues);
    upper.flatten(upperStart, upperRows, upperValues);
    // The solve divides by these pivots, so an exact zero counts as singular even when Eigen
    // reported success.
    for (double d : diagonal)
        if (d == 0.0)
            return false;
    n = size;
    return true;
}

void SparseLuFactors::solve(std::vector<double>& values, int columns) const {
    const std::size_t k = std::size_t(columns);
    // With no factors, no columns or a size that does not fit, `values` keeps the right-hand sides
    // unchanged.
    if (n == 0 || columns <= 0 || values.size() != std::size_t(n) * k)
        return;
    // One scratch buffer per thread, so threads can solve with the same factors at once and
    // repeated calls reuse the memory. Old contents do not matter, as the permutation overwrites
    // each row.
    thread_local std::vector<double> x;
    x.resize(values.size());
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        for (std::size_t j = 0; j < k; ++j)
            x[std::size_t(rowTarget[i]) * k + j] = values[i * k + j];
    // Blocks of up to 16 columns, each through a kernel of its width.
    for (std::size_t first = 0; first < k;) {
        // The width arrives as a type so that it can be a template argument. Each run moves
        // `first` on: 23 columns go as 16, 4, 2 and 1.
        const auto run = [&](auto width) {
            substitute<decltype(width)::value>(n, k, lowerStart, lowerRows, lowerValues, upperStart,
                                               upperRows, upperValues, diagonal, x.data() + first);
            first += decltype(width)::value;
        };
        const std::size_t left = k - first;
        if (left >= 16)
            run(std::integral_constant<int, 16>());
        else if (left >= 8)
            run(std::integral_constant<int, 8>());
        else if (left >= 4)
            run(std::integral_constant<int, 4>());
        else if (left >= 2)
            run(std::integral_constant<int, 2>());
        else
            run(std::integral_constant<int, 1>());
    }
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        for (std::size_t j = 0; j < k; ++j)
            values[i * k + j] = x[std::size_t(colSource[i]) * k + j];
}
