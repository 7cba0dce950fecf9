/*
 * Checks matrix products, sums, differences and sub-matrix views on small dense matrices that are
 * addressed through arrays of row pointers. Seeded random inputs feed the fast product, whose
 * result is compared with a fused chain written out in the test or with the plain block kernel.
 * Targets of a product start with a nonzero fill, so an element that is left unwritten or merely
 * added to shows up as an error.
 */
#include "driverframework/matrixArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// A rows x cols matrix with its row pointers.
struct DenseMatrix
{
    // rows points into elements, so elements must not be resized afterwards. A move keeps the
    // pointers valid because the buffer moves along; a copy would still point into the source
    // matrix.
    DenseMatrix(uint32_t rowCount, uint32_t colCount, double fill = 0.0)
        : cols(colCount), elements(static_cast<size_t>(rowCount) * colCount, fill), rows(rowCount)
    {
        for (uint32_t r = 0; r < rowCount; ++r) {
            rows[r] = elements.data() + static_cast<size_t>(r) * colCount;
        }
    }
    double& at(uint32_t r, uint32_t c) { return rows[r][c]; }
    const double* const* in() const { return rows.data(); }
    double* const* out() { return rows.data(); }

    uint32_t cols;
    std::vector<double> elements;
    std::vector<double*> rows;
};

// The fixed seed repeats the same values on each run, so a failing element can be reproduced.
DenseMatrix randomMatrix(uint32_t rowCount, uint32_t colCount, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    DenseMatrix matrix(rowCount, colCount);
    for (double& element : matrix.elements) {
        element = value(generator);
    }
    return matrix;
}

TEST(MatrixArithmetic, ThreeByThreeIsTheFusedChainFromZero)
{
    const DenseMatrix a = randomMatrix(3, 3, 1);
    const DenseMatrix b = randomMatrix(3, 3, 2);
    DenseMatrix c(3, 3, 42.0);
    multiplyMatrices(3, 3, 3, a.in(), b.in(), c.out());
    for (uint32_t i = 0; i < 3; ++i) {
        for (uint32_t j = 0; j < 3; ++j) {
            double acc = 0.0;
            for (uint32_t k = 0; k < 3; ++k) {
                // std::fma rounds once per step, and the comparison below is exact. A separate
                // multiply and add, or another order of k, could differ in the last bit.
                acc = std::fma(a.rows[i][k], b.rows[k][j], acc);
            }
            EXPECT_EQ(c.rows[i][j], acc) << i << "," << j;
        }
    }
}

struct ProductCase
{
    const char* name;
    uint32_t n;
    uint32_t m;
    uint32_t p;
};

class MatrixProduct : public ::testing::TestWithParam<ProductCase>
{
};

// A missing last row, column or inner index of an odd extent shows as an error far above rounding.
TEST_P(MatrixProduct, MatchesThePlainKernel)
{
    const auto [name, n, m, p] = GetParam();
    const DenseMatrix a = randomMatrix(n, p, 3);
    const DenseMatrix b = randomMatrix(p, m, 4);
    DenseMatrix c(n, m, 7.0);
    // Extents go in as rows, columns, inner: a is n x p, b is p x m and c is n x m.
    multiplyMatrices(n, m, p, a.in(), b.in(), c.out());
    DenseMatrix reference(n, m);
    multiplyAccumulateBlock(0, n, 0, m, 0, p, a.in(), b.in(), reference.out());
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < m; ++j) {
            double scale = 0.0;
            for (uint32_t k = 0; k < p; ++k) {
                scale += std::fabs(a.rows[i][k] * b.rows[k][j]);
            }
            // The tolerance grows with the sum of the absolute products, not with the result,
            // which can be close to zero when terms cancel. A different order of summation stays
            // within it.
            EXPECT_NEAR(c.rows[i][j], reference.rows[i][j], 1e-12 * scale) << i << "," << j;
        }
    }
}

// The first two cases sit on both sides of n * m * p = 1024: 31 * 11 * 3 is 1023 and 16 * 8 * 8 is
// 1024. For the last one, halving the extents once leaves 20 * 18 * 16 = 5760, and twice 10 * 9 *
// 8 = 720.
INSTANTIATE_TEST_SUITE_P(Cases, MatrixProduct,
                         ::testing::Values(ProductCase{"Size1023PlainKernel", 31, 11, 3},
                                           ProductCase{"Size1024OneSplit", 16, 8, 8},
                                           ProductCase{"OddExtents", 11, 11, 11}, ProductCase{"SingleRow", 1, 32, 32},
                                           ProductCase{"SingleColumn", 32, 1, 32},
                                           ProductCase{"SingleInnerIndex", 32, 32, 1},
                                           ProductCase{"TwoSplits", 40, 36, 33}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixArithmetic, AZeroInnerExtentLeavesTheClearedProduct)
{
    // The inputs keep one real inner index, so their row pointers are valid although the extent
    // passed is 0. An empty sum is 0, which has to replace the 9s.
    const DenseMatrix a(4, 1, 1.0);
    const DenseMatrix b(1, 5, 1.0);
    DenseMatrix c(4, 5, 9.0);
    multiplyMatrices(4, 5, 0, a.in(), b.in(), c.out());
    for (const double element : c.elements) {
        EXPECT_EQ(element, 0.0);
    }
}

TEST(MatrixArithmetic, SumsAndDifferencesWriteThroughViews)
{
    const DenseMatrix a = randomMatrix(4, 4, 5);
    const DenseMatrix b = randomMatrix(4, 4, 6);
    DenseMatrix c(4, 4, 0.0);
    std::vector<double*> view(2);
    // The view starts at row 1, column 2 of c, so its element (0,0) is c(1,2) and its (1,1) is
    // c(2,3). The view of a starts at row 2, column 1.
    makeSubMatrixView(view.data(), 2, c.out(), 1, 2);
    std::vector<const double*> aView(2);
    makeSubMatrixView(aView.data(), 2, a.in(), 2, 1);
    addMatrices(view.data(), 2, 2, aView.data(), b.in());
    EXPECT_EQ(c.rows[1][2], a.rows[2][1] + b.rows[0][0]);
    EXPECT_EQ(c.rows[2][3], a.rows[3][2] + b.rows[1][1]);
    // Both corners lie outside the view's rows 1 to 2 and columns 2 to 3 and must keep their fill.
    EXPECT_EQ(c.rows[0][0], 0.0);
    EXPECT_EQ(c.rows[3][3], 0.0);
    subtractMatrices(c.out(), 1, 1, a.in(), b.in());
    EXPECT_EQ(c.rows[0][0], a.rows[0][0] - b.rows[0][0]);
    // Zero rows write nothing, even with four columns; c(0,1) was also outside the 1 x 1
    // difference before.
    subtractMatrices(c.out(), 0, 4, a.in(), b.in());
    EXPECT_EQ(c.rows[0][1], 0.0);
}

} // namespace
} // namespace zv::test
