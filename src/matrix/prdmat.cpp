// PRDMAT: the product of two real arrays stored by columns, stored into a third, every product
// and every partial sum rounded to single precision in ascending order of the summation index.
#include "matrix/matrix.h"

namespace matrix {

void PRDMAT(const std::int32_t& MODE, const float* A_, const float* B_, float* C_,
            const std::int32_t& NA, const std::int32_t& NB, const std::int32_t& NC,
            const std::int32_t& LDIM) {
    if (MODE != 0) return;  // only the plain product (mode 0) is defined
    const ColumnMajor<const float> A(A_, LDIM, unbounded_columns);
    const ColumnMajor<const float> B(B_, LDIM, unbounded_columns);
    const ColumnMajor<float> C(C_, LDIM, unbounded_columns);
    const std::int64_t na = NA, nb = NB, nc = NC;

    for (std::int64_t I = 1; I <= na; ++I) {
        for (std::int64_t J = 1; J <= nc; ++J) {
            C(I, J) = 0.0f;
            for (std::int64_t K = 1; K <= nb; ++K) {
                const float T = static_cast<float>(Extended{A(I, K)} * Extended{B(K, J)});
                C(I, J) = static_cast<float>(Extended{T} + Extended{C(I, J)});
            }
        }
    }
}

}  // namespace matrix
