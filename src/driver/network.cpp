// The insulator-string network model: one node record becomes its row of the nodal equations,
// the conductor end closes the last row, and the equations are solved by INVMAT and PRDMAT.
#include "driver/network.h"

#include <bit>
#include <cfenv>
#include <cstdint>
#include <string_view>

#include "driver/source-unit.h"
#include "matrix/matrix.h"
#include "recordio/report.h"

namespace driver {

namespace {

using matrix::Extended;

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

// The matrix routines make no test of their own: a zero pivot divides by zero, and nearly
// singular data can leave values beyond single precision. Neither may reach the listing, so
// the run ends with a report that names the routine.
void report_out_of_range(std::string_view routine) {
    recordio::report(recordio::Failure::not_finite, recordio::StatementKind::solve, routine);
}

// Whether the leading NN x NN block of A and the elements 1..NN of v are all finite. Every
// element is looked at (no early exit), so that the loops run straight down the columns.
bool block_and_vector_are_finite(const Run& r, const float (&v)[NMAX_DIM]) {
    if (r.NN < 1 || r.NN > NMAX_DIM) return false;
    const auto A = nodal_matrix(r).range(1, r.NN, 1, r.NN);
    // A float is finite unless its exponent bits are all ones; adding one to such a field
    // carries into the sign bit, so the sign bit of the or of all the sums tells.
    constexpr std::uint32_t exponent_bits = 0x7F800000, exponent_one = 0x00800000;
    auto carry = [](float x) {
        return (std::bit_cast<std::uint32_t>(x) & exponent_bits) + exponent_one;
    };
    std::uint32_t carries = 0;
    for (std::int32_t j = 1; j <= r.NN; ++j) {
        const float* column = &A(1, j);
        for (std::int32_t i = 0; i < r.NN; ++i) carries |= carry(column[i]);
        carries |= carry(v[j - 1]);
    }
    return (carries & 0x80000000) == 0;
}

// Capacitances near the largest real can overflow while the rows are assembled.
void check_equations(const Run& r) {
    if (!block_and_vector_are_finite(r, r.B)) report_out_of_range("INVMAT");
}

void check_arithmetic(const Run& r, std::string_view routine) {
    if (std::fetestexcept(FE_DIVBYZERO))
        recordio::report(recordio::Failure::zero_pivot, recordio::StatementKind::solve, routine);
    if (std::fetestexcept(FE_OVERFLOW | FE_INVALID) || !solution_is_finite(r))
        report_out_of_range(routine);
}

}  // namespace

void assemble_row(Run& r) {
    const auto A = nodal_matrix(r);
    const auto B = vector(r.B), CT = vector(r.CT), CC = vector(r.CC);
    const std::int32_t I = r.I;

    at(68);
    if (I > 1) A(I, I - 1) = -r.CA;
    at(69);
    if (I < r.NN) A(I, I + 1) = -r.CA;
    at(70);
    A(I, I) = static_cast<float>(Extended{CT(I)} + Extended{CC(I)} + Extended{r.CA} * 2.0L);
    at(71);
    B(I) = CC(I);
}

void add_closing_term(Run& r) {
    const auto B = vector(r.B);
    at(75);
    B(r.NN) = static_cast<float>(Extended{r.CA} + Extended{B(r.NN)});
}

void solve(Run& r) {
    // Subtle: INVMAT and PRDMAT see the storage through LDIM = NMAX; it must be the dimension of
    // the arrays, and NN must fit them, for their subscript checks to guard the driver's storage.
    require(r.NMAX == NMAX_DIM && r.NN <= NMAX_DIM);
    at(76);
    check_equations(r);
    std::feclearexcept(FE_ALL_EXCEPT);
    matrix::INVMAT(r.A, r.NN, r.NN, r.NMAX, r.IPIV);
    at(76);
    check_arithmetic(r, "INVMAT");
    at(77);
    r.NCOLB = 1;
    at(78);
    r.IMODE = 0;
    at(79);
    matrix::PRDMAT(r.IMODE, r.A, r.B, r.X, r.NN, r.NN, r.NCOLB, r.NMAX);
    at(79);
    check_arithmetic(r, "PRDMAT");
}

bool solution_is_finite(const Run& r) { return block_and_vector_are_finite(r, r.X); }

}  // namespace driver
