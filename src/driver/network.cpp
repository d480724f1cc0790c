// The insulator-string network model: one node record becomes its row of the nodal equations,
// the conductor end closes the last row, and the equations are solved by INVMAT and PRDMAT.
#include "driver/network.h"

#include <cmath>

#include "matrix/matrix.h"

namespace driver {

namespace {

using matrix::Extended;

// The driver's arrays with their declared bounds: A is NMAX x NMAX, the vectors have NMAX
// elements. A bound that does not hold for the driver's storage ends the run.
void require(bool holds) {
    if (!holds) matrix::subscript_out_of_range();
}

matrix::ColumnMajor<float> nodal_matrix(Run& r) { return {r.A, NMAX_DIM, NMAX_DIM}; }
matrix::ColumnMajor<const float> nodal_matrix(const Run& r) { return {r.A, NMAX_DIM, NMAX_DIM}; }

template <typename Element>
matrix::Vector<Element> vector(Element (&v)[NMAX_DIM]) {
    return {v, NMAX_DIM};
}

}  // namespace

void assemble_row(Run& r) {
    const auto A = nodal_matrix(r);
    const auto B = vector(r.B), CT = vector(r.CT), CC = vector(r.CC);
    const std::int32_t I = r.I;

    if (I > 1) A(I, I - 1) = -r.CA;
    if (I < r.NN) A(I, I + 1) = -r.CA;
    A(I, I) = static_cast<float>(Extended{CT(I)} + Extended{CC(I)} + Extended{r.CA} * 2.0L);
    B(I) = CC(I);
}

void add_closing_term(Run& r) {
    const auto B = vector(r.B);
    B(r.NN) = static_cast<float>(Extended{r.CA} + Extended{B(r.NN)});
}

void solve(Run& r) {
    // Subtle: INVMAT and PRDMAT see the storage through LDIM = NMAX; it must be the dimension of
    // the arrays, and NN must fit them, for their subscript checks to guard the driver's storage.
    require(r.NMAX == NMAX_DIM && r.NN <= NMAX_DIM);
    matrix::INVMAT(r.A, r.NN, r.NN, r.NMAX, r.IPIV);
    r.NCOLB = 1;
    r.IMODE = 0;
    matrix::PRDMAT(r.IMODE, r.A, r.B, r.X, r.NN, r.NN, r.NCOLB, r.NMAX);
}

bool solution_is_finite(const Run& r) {
    if (r.NN < 1 || r.NN > NMAX_DIM) return false;
    const auto A = nodal_matrix(r);
    for (std::int32_t i = 1; i <= r.NN; ++i) {
        if (!std::isfinite(r.X[i - 1])) return false;
        for (std::int32_t j = 1; j <= r.NN; ++j) {
            if (!std::isfinite(A(i, j))) return false;
        }
    }
    return true;
}

}  // namespace driver
