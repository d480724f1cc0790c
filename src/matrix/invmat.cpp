// INVMAT: replaces the leading square block of a real array stored by columns by its inverse, in
// place, by Gauss-Jordan elimination with row pivoting; extra columns come out multiplied by the
// inverse.
#include <cmath>
#include <utility>

#include "matrix/matrix.h"

namespace matrix {

namespace {

float stored(Extended value) { return static_cast<float>(value); }

}  // namespace

void INVMAT(float* A_, const std::int32_t& NORD, const std::int32_t& NCOL,
            const std::int32_t& LDIM, std::int32_t* IPERM_) {
    const ColumnMajor<float> A(A_, LDIM, NCOL);
    const Vector<std::int32_t> IPERM(IPERM_, NORD);
    // Loop counters are 64-bit so that no loop bound of the 32-bit arguments can overflow them.
    const std::int64_t nord = NORD;
    const std::int64_t ncol = NCOL;
    float T;  // pivot magnitude, pivot: single precision between statements
    std::int64_t L;

    for (std::int64_t i = 1; i <= nord; ++i) IPERM(i) = static_cast<std::int32_t>(i);

    // What the loops below reach, checked once: the row operations cover columns 1..NCOL of rows
    // 1..NORD; the pivot search, the pivots, the multipliers and the unscrambling columns 1..NORD
    // of the same rows.
    const auto rows = A.range(1, nord, 1, ncol);
    const auto columns = A.range(1, nord, 1, nord);

    for (std::int64_t I = 1; I <= nord; ++I) {
        // Pivot search. Subtle: the test admits equality, so among candidates of equal largest
        // magnitude the last row wins, and an all-zero column gives the pivot row NORD. L starts
        // at I so that a column of NaN candidates (no test passes) gives no exchange.
        T = 0.0f;
        L = I;
        for (std::int64_t J = I; J <= nord; ++J) {
            if (std::fabs(columns(J, I)) >= T) {
                T = std::fabs(columns(J, I));
                L = J;
            }
        }
        if (L != I) {
            for (std::int64_t J = 1; J <= ncol; ++J) std::swap(rows(I, J), rows(L, J));
            std::swap(IPERM(I), IPERM(L));
        }

        // Scaling of the pivot row; A(I, I) thereby holds 1 / T. No test of the pivot.
        T = columns(I, I);
        columns(I, I) = 1.0f;
        for (std::int64_t J = 1; J <= ncol; ++J)
            rows(I, J) = stored(Extended{rows(I, J)} / Extended{T});

        // Elimination of the other rows with the scaled pivot row, A(J, K) -= A(I, K) * A(J, I)
        // for every row J but I, taken column by column so that the inner loop runs down a
        // stored column. Subtle: the product is not rounded to single precision before the
        // subtraction (it is exact in Extended). Column I keeps the multipliers until the other
        // columns are done, with A(I, I) set to -0 meanwhile: row I then takes part in the inner
        // loop unchanged, as b - b * (-0) is b for every finite b, zeros keeping their sign.
        const float pivot_column_value = columns(I, I);
        columns(I, I) = -0.0f;
        float* const multipliers = &columns(1, I);
        for (std::int64_t K = 1; K <= ncol; ++K) {
            if (K == I) continue;
            float* const column = &rows(1, K);
            const Extended b = rows(I, K);
            // Unrolled: this loop is nearly all the work of an inversion.
#pragma GCC unroll 8
            for (std::int64_t J = 0; J < nord; ++J)
                column[J] = stored(Extended{column[J]} - b * Extended{multipliers[J]});
        }
        // Column I last: each multiplier T gives 0 - A(I, I) * T, as in the other columns with
        // the element cleared first.
        const Extended b = pivot_column_value;
        for (std::int64_t J = 0; J < nord; ++J)
            multipliers[J] = stored(0.0L - b * Extended{multipliers[J]});
        columns(I, I) = pivot_column_value;
    }

    // Column unscrambling. Subtle: only IPERM(J) is rewritten, never IPERM(I), so IPERM ends
    // as scratch. The search always finds J within I..NORD.
    for (std::int64_t I = 1; I <= nord - 1; ++I) {
        std::int64_t J = I;
        while (IPERM(J) != I) ++J;
        if (J == I) continue;
        for (std::int64_t K = 1; K <= nord; ++K) std::swap(columns(K, I), columns(K, J));
        IPERM(J) = IPERM(I);
    }
}

}  // namespace matrix
