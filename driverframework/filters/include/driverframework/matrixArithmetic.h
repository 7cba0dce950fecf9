#pragma once

#include <cstdint>

// Dense double matrices as arrays of row pointers, each row a contiguous array of doubles; element (i, j) is
// pRows[i][j]. A matrix stores no extents: every routine is given them. In a product C = A * B, A has n rows and p
// columns, B p rows and m columns, C n rows and m columns; C never overlaps A or B.
namespace zv {

// Clears the n rows of m doubles of C, then leaves A * B in C. Blocks of 1024 element products or more are split
// into quadrants with seven half-size products; smaller ones take multiplyAccumulateBlock.
void multiplyMatrices(uint32_t n, uint32_t m, uint32_t p, const double* const* A, const double* const* B,
                      double* const* C);

// On the block rows i0 .. i1 - 1, columns j0 .. j1 - 1 of C, which holds zeros, leaves the product of the A block
// (rows i0 .. i1 - 1, columns k0 .. k1 - 1) and the B block (rows k0 .. k1 - 1, columns j0 .. j1 - 1).
void multiplyMatricesRecursive(uint32_t i0, uint32_t i1, uint32_t j0, uint32_t j1, uint32_t k0, uint32_t k1,
                               const double* const* A, const double* const* B, double* const* C);

// Adds the block product into the C block: for each element acc = A(i, k) * B(k, j) + acc with one rounding per
// step, k ascending, starting from the value C holds. Empty ranges do nothing.
void multiplyAccumulateBlock(uint32_t i0, uint32_t i1, uint32_t j0, uint32_t j1, uint32_t k0, uint32_t k1,
                             const double* const* A, const double* const* B, double* const* C);

// Row r of the view (r < count) becomes source row firstRow + r advanced by firstColumn elements. The view owns no
// elements.
void makeSubMatrixView(const double** pView, uint32_t count, const double* const* pSource, uint32_t firstRow,
                       uint32_t firstColumn);
void makeSubMatrixView(double** pView, uint32_t count, double* const* pSource, uint32_t firstRow, uint32_t firstColumn);

// C(i, j) = A(i, j) + B(i, j), respectively A(i, j) - B(i, j), for i < rows and j < cols. C may be a view.
void addMatrices(double* const* C, uint32_t rows, uint32_t cols, const double* const* A, const double* const* B);
void subtractMatrices(double* const* C, uint32_t rows, uint32_t cols, const double* const* A, const double* const* B);

} // namespace zv
