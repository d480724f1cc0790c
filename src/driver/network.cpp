// The insulator-string network model: one node record becomes its row of the nodal equations,
// the conductor end closes the last row, and the equations are solved by INVMAT and PRDMAT.
#include "driver/network.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "matrix/matrix.h"
#include "recordio/recordio.h"

namespace driver {

namespace {

using matrix::Extended;

// The failures of the solve, reported as the record services report theirs: the statement is
// SOLVE and the name is the routine that failed.
constexpr recordio::Reported zero_pivot{6700, "SOLVE",
                                        "singular matrix: a pivot of the elimination is zero"};
constexpr recordio::Reported not_finite{
    6701, "SOLVE", "value out of range: the nodal equations are nearly singular or too large"};

// A bound of the driver's storage that a call does not keep ends the run, as a subscript error.
void require(bool holds) {
    if (!holds) matrix::subscript_out_of_range();
}

// The driver's arrays through checked views with their declared bounds: A is 24 x 24 stored by
// columns, the vectors have 24 elements.
matrix::ColumnMajor<float> nodal_matrix(Run& r) { return {r.A, NMAX_DIM, NMAX_DIM}; }
matrix::ColumnMajor<const float> nodal_matrix(const Run& r) { return {r.A, NMAX_DIM, NMAX_DIM}; }

template <typename Element>
matrix::Vector<Element> vector(Element (&v)[NMAX_DIM]) {
    return {v, NMAX_DIM};
}

// Whether the leading NN x NN block of A and the elements 1..NN of v are all finite.
bool block_and_vector_are_finite(const Run& r, const float (&v)[NMAX_DIM]) {
    if (r.NN < 1 || r.NN > NMAX_DIM) return false;
    const auto A = nodal_matrix(r).range(1, r.NN, 1, r.NN);
    bool finite = true;
    for (std::int32_t j = 1; j <= r.NN; ++j) {
        const float* column = &A(1, j);
        for (std::int32_t i = 0; i < r.NN; ++i) finite &= std::isfinite(column[i]);
        finite &= std::isfinite(v[j - 1]);
    }
    return finite;
}

// The matrix routines make no test of their own: a zero pivot divides by zero, and nearly
// singular data can leave values beyond single precision. Neither may reach the listing, so
// the run ends with a report that names the routine.
void check_arithmetic(const Run& r, recordio::Site site, std::string_view routine) {
    if (std::fetestexcept(FE_DIVBYZERO)) recordio::report(site, zero_pivot, routine);
    if (std::fetestexcept(FE_OVERFLOW | FE_INVALID) || !solution_is_finite(r))
        recordio::report(site, not_finite, routine);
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
    // Capacitances near the largest real can overflow while the rows are assembled.
    if (!block_and_vector_are_finite(r, r.B)) recordio::report(PLOVEK(76), not_finite, "INVMAT");
    std::feclearexcept(FE_ALL_EXCEPT);
    matrix::INVMAT(r.A, r.NN, r.NN, r.NMAX, r.IPIV);
    check_arithmetic(r, PLOVEK(76), "INVMAT");
    r.NCOLB = 1;
    r.IMODE = 0;
    matrix::PRDMAT(r.IMODE, r.A, r.B, r.X, r.NN, r.NN, r.NCOLB, r.NMAX);
    check_arithmetic(r, PLOVEK(79), "PRDMAT");
}

bool solution_is_finite(const Run& r) { return block_and_vector_are_finite(r, r.X); }

}  // namespace driver
