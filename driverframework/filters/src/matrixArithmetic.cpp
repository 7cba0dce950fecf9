/*
 * Multiplies matrices given as arrays of row pointers, using Strassen's scheme of seven half-size
 * products for large blocks and a plain triple loop for small ones. Rows i and columns j index the
 * product, and k is the inner index shared by A's columns and B's rows. Views address quadrants in
 * place, while temporaries hold the sums and partial products. The recursive step assigns the
 * quadrants but adds to the remaining edges, so the target block must be zero on entry;
 * multiplyMatrices and CTemporary see to that.
 */
#include "driverframework/matrixArithmetic.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace zv {

namespace {

// Below this many element products a block takes the plain kernel.
constexpr uint64_t kSplitThreshold = 1024;

// A temporary of rows x cols doubles, all 0.0, in one block, with its row pointers.
class CTemporary
{
public:
    // The row pointers refer to this object's own elements, so a copy would still point into the
    // original. Widening to size_t before multiplying keeps large element counts from wrapping at
    // 32 bits.
    CTemporary(uint32_t rows, uint32_t cols) : m_elements(static_cast<size_t>(rows) * cols, 0.0), m_rows(rows)
    {
        for (uint32_t r = 0; r < rows; ++r) {
            m_rows[r] = m_elements.data() + static_cast<size_t>(r) * cols;
        }
    }
    double* const* rows() { return m_rows.data(); }
    const double* const* constRows() const { return m_rows.data(); }

private:
    std::vector<double> m_elements;
    std::vector<double*> m_rows;
};

// Row pointers into another matrix; TRow is const double* for operands, double* for the product.
template <typename TRow> class CView
{
public:
    // Only row pointers are stored, so the viewed matrix must outlive the view, and writes through
    // a CProductView land directly in C. The view is indexed from 0, whatever its position in the
    // source.
    CView(uint32_t count, const TRow* pSource, uint32_t firstRow, uint32_t firstColumn) : m_rows(count)
    {
        makeSubMatrixView(m_rows.data(), count, pSource, firstRow, firstColumn);
    }
    const TRow* rows() const { return m_rows.data(); }

private:
    std::vector<TRow> m_rows;
};

using COperandView = CView<const double*>;
using CProductView = CView<double*>;

} // namespace

// C is n x m, A is n x p and B is p x m. C is cleared before A and B are read, so it must not
// share memory with either.
void multiplyMatrices(uint32_t n, uint32_t m, uint32_t p, const double* const* A, const double* const* B,
                      double* const* C)
{
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < m; ++j) {
            C[i][j] = 0.0;
        }
    }
    multiplyMatricesRecursive(0, n, 0, m, 0, p, A, B, C);
}

// Adds the products over k0 to k1 - 1 to what C already holds; an empty range in any index leaves
// C unchanged.
void multiplyAccumulateBlock(uint32_t i0, uint32_t i1, uint32_t j0, uint32_t j1, uint32_t k0, uint32_t k1,
                             const double* const* A, const double* const* B, double* const* C)
{
    for (uint32_t i = i0; i < i1; ++i) {
        for (uint32_t j = j0; j < j1; ++j) {
            double acc = C[i][j];
            for (uint32_t k = k0; k < k1; ++k) {
                // fma rounds once per step instead of after both the product and the sum.
                acc = std::fma(A[i][k], B[k][j], acc);
                C[i][j] = acc;
            }
        }
    }
}

void multiplyMatricesRecursive(uint32_t i0, uint32_t i1, uint32_t j0, uint32_t j1, uint32_t k0, uint32_t k1,
                               const double* const* A, const double* const* B, double* const* C)
{
    const uint32_t ni = i1 - i0;
    const uint32_t nj = j1 - j0;
    const uint32_t nk = k1 - k0;
    // The work is the product of the three extents: a 32 x 32 x 32 block splits into 16s (4096
    // products) and then 8s (512), which take the plain kernel.
    if (static_cast<uint64_t>(nj) * ni * nk < kSplitThreshold) {
        multiplyAccumulateBlock(i0, i1, j0, j1, k0, k1, A, B, C);
        return;
    }
    // Halves round down. An extent of 1 gives empty quadrants, and the edge blocks at the end then
    // do the whole product.
    const uint32_t hi = ni / 2;
    const uint32_t hj = nj / 2;
    const uint32_t hk = nk / 2;
    {
        // Operands are cut at the same points: A's columns and B's rows both split at hk, so the
        // half-size products have matching inner extents.
        const COperandView a11(hi, A, i0, k0), a12(hi, A, i0, k0 + hk), a21(hi, A, i0 + hi, k0),
            a22(hi, A, i0 + hi, k0 + hk);
        const COperandView b11(hk, B, k0, j0), b12(hk, B, k0, j0 + hj), b21(hk, B, k0 + hk, j0),
            b22(hk, B, k0 + hk, j0 + hj);
        const CProductView c11(hi, C, i0, j0), c12(hi, C, i0, j0 + hj), c21(hi, C, i0 + hi, j0),
            c22(hi, C, i0 + hi, j0 + hj);

        // These sums are the left-hand factors of the seven products, and t1 to t5 the right-hand
        // ones. They go to separate storage because A and B must stay unchanged for the later
        // products.
        CTemporary s1(hi, hk), s2(hi, hk), s3(hi, hk), s4(hi, hk), s5(hi, hk);
        addMatrices(s1.rows(), hi, hk, a11.rows(), a22.rows());
        addMatrices(s2.rows(), hi, hk, a21.rows(), a22.rows());
        addMatrices(s3.rows(), hi, hk, a11.rows(), a12.rows());
        subtractMatrices(s4.rows(), hi, hk, a21.rows(), a11.rows());
        subtractMatrices(s5.rows(), hi, hk, a12.rows(), a22.rows());
        CTemporary t1(hk, hj), t2(hk, hj), t3(hk, hj), t4(hk, hj), t5(hk, hj);
        addMatrices(t1.rows(), hk, hj, b11.rows(), b22.rows());
        subtractMatrices(t2.rows(), hk, hj, b12.rows(), b22.rows());
        subtractMatrices(t3.rows(), hk, hj, b21.rows(), b11.rows());
        addMatrices(t4.rows(), hk, hj, b11.rows(), b12.rows());
        addMatrices(t5.rows(), hk, hj, b21.rows(), b22.rows());

        CTemporary m1(hi, hj), m2(hi, hj), m3(hi, hj), m4(hi, hj), m5(hi, hj), m6(hi, hj), m7(hi, hj);
        // Ranges restart at 0 because temporaries and views carry their own origin. Each product
        // gets its own zeroed target, as the recursion requires.
        multiplyMatricesRecursive(0, hi, 0, hj, 0, hk, s1.constRows(), t1.constRows(), m1.rows());
        multiplyMatricesRecursive(0, hi, 0, hj, 0, hk, s2.constRows(), b11.rows(), m2.rows());
        multiplyMatricesRecursive(0, hi, 0, hj, 0, hk, a11.rows(), t2.constRows(), m3.rows());
        multiplyMatricesRecursive(0, hi, 0, hj, 0, hk, a22.rows(), t3.constRows(), m4.rows());
        multiplyMatricesRecursive(0, hi, 0, hj, 0, hk, s3.constRows(), b22.rows(), m5.rows());
        multiplyMatricesRecursive(0, hi, 0, hj, 0, hk, s4.constRows(), t4.constRows(), m6.rows());
        multiplyMatricesRecursive(0, hi, 0, hj, 0, hk, s5.constRows(), t5.constRows(), m7.rows());

        for (uint32_t r = 0; r < hi; ++r) {
            const double* p1 = m1.constRows()[r];
            const double* p2 = m2.constRows()[r];
            const double* p3 = m3.constRows()[r];
            const double* p4 = m4.constRows()[r];
            const double* p5 = m5.constRows()[r];
            const double* p6 = m6.constRows()[r];
            const double* p7 = m7.constRows()[r];
            double* q11 = c11.rows()[r];
            double* q12 = c12.rows()[r];
            double* q21 = c21.rows()[r];
            double* q22 = c22.rows()[r];
            for (uint32_t c = 0; c < hj; ++c) {
                // All seven products are complete before C is written. In q11, the sum m1 + m4 -
                // m5 + m7 reduces to a11 * b11 + a12 * b21; the other three quadrants cancel
                // likewise. Assignment is used here, so earlier contents of the quadrants are
                // lost.
                q11[c] = ((p1[c] + p4[c]) - p5[c]) + p7[c];
                q12[c] = p3[c] + p5[c];
                q21[c] = p2[c] + p4[c];
                q22[c] = ((p1[c] - p2[c]) + p3[c]) + p6[c];
            }
        }
    }
    // The last inner index, row and column of odd extents lie outside the quadrants.
    multiplyAccumulateBlock(i0, i0 + 2 * hi, j0, j0 + 2 * hj, k0 + 2 * hk, k1, A, B, C);
    // The odd last row takes all columns and the full inner range, so the column block below stops
    // before it and no term is added twice. For an 11 x 11 x 11 block the quadrants cover indices
    // 0 to 9, and these calls supply index 10.
    multiplyAccumulateBlock(i0 + 2 * hi, i1, j0, j1, k0, k1, A, B, C);
    multiplyAccumulateBlock(i0, i0 + 2 * hi, j0 + 2 * hj, j1, k0, k1, A, B, C);
}

// Shifts the row pointers without copying elements, so firstRow + count must lie within the
// source's rows.
void makeSubMatrixView(const double** pView, uint32_t count, const double* const* pSource, uint32_t firstRow,
                       uint32_t firstColumn)
{
    for (uint32_t r = 0; r < count; ++r) {
        pView[r] = pSource[firstRow + r] + firstColumn;
    }
}

// A separate overload is needed because double** does not convert to const double**.
void makeSubMatrixView(double** pView, uint32_t count, double* const* pSource, uint32_t firstRow, uint32_t firstColumn)
{
    for (uint32_t r = 0; r < count; ++r) {
        pView[r] = pSource[firstRow + r] + firstColumn;
    }
}

// Each element depends only on the same position in A and B, so C may be one of the operands.
void addMatrices(double* const* C, uint32_t rows, uint32_t cols, const double* const* A, const double* const* B)
{
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < cols; ++j) {
            C[i][j] = A[i][j] + B[i][j];
        }
    }
}

void subtractMatrices(double* const* C, uint32_t rows, uint32_t cols, const double* const* A, const double* const* B)
{
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < cols; ++j) {
            C[i][j] = A[i][j] - B[i][j];
        }
    }
}

} // namespace zv
