// PRDMAT: the product of two real arrays stored by columns, stored into a third, every product
// and every partial sum rounded to single precision in ascending order of the summation index.
#include "matrix/matrix.h"

namespace matrix {

void PRDMAT(const std::int32_t& MODE, const float* A_, const float* B_, float* C_,
            const std::int32_t& NA, const std::int32_t& NB, const std::int32_t& NC,
            const std::int32_t& LDIM) {
    if (MODE != 0) return;  // only the plain product (mode 0) is defined
    const std::int64_t na = NA, nb = NB, nc = NC;
    if (na <= 0 || nc <= 0) return;  // no element of C to compute: A and B are not read
    // What the loops reach, checked once: A(1..NA, 1..NB), B(1..NB, 1..NC), C(1..NA, 1..NC).
    const auto A = ColumnMajor<const float>(A_, LDIM, unbounded_columns).range(1, na, 1, nb);
    const auto B = ColumnMajor<const float>(B_, LDIM, unbounded_columns).range(1, nb, 1, nc);
    const auto C = ColumnMajor<float>(C_, LDIM, unbounded_columns).range(1, na, 1, nc);

    // Each element's products and partial sums are taken in ascending K, column by column of C
    // so that the inner loop runs down stored columns. A product or sum of two floats rounded
    // to a 64-bit significand and then to single precision is the correctly rounded
    // single-precision result (64 >= 2 x 24 + 2), so the single-precision operations below give
    // the bits that the statements in extended precision give.
    for (std::int64_t J = 1; J <= nc; ++J) {
        float* const column = &C(1, J);
        for (std::int64_t I = 0; I < na; ++I) column[I] = 0.0f;
        for (std::int64_t K = 1; K <= nb; ++K) {
            const float* const a = &A(1, K);
            const float b = B(K, J);
            for (std::int64_t I = 0; I < na; ++I) {
                const float T = a[I] * b;
                column[I] = T + column[I];
            }
        }
    }
}

}  // namespace matrix
