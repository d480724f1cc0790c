// The dense matrix routines of the system: INVMAT, in-place inversion by Gauss-Jordan elimination
// with row pivoting, and PRDMAT, the product of two arrays; real arrays are stored by columns with
// a leading dimension.
#pragma once

#include <cstdint>
#include <limits>

#include "matrix/column-major.h"

namespace matrix {

// The extended precision in which the system evaluates its arithmetic: a 64-bit significand,
// rounding to nearest. A value is rounded to single precision when it is stored.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the arithmetic of the system needs a 64-bit significand (x87 long double)");

// INVMAT(A, NORD, NCOL, LDIM, IPERM): replaces the leading NORD x NORD block of A by its inverse.
//
//   A      (in/out) real array of LDIM rows and NCOL columns, stored by columns. On entry: the
//          matrix in rows 1..NORD, columns 1..NORD, and right-hand sides in columns NORD+1..NCOL.
//          On return: the inverse in the same block, the solutions in the extra columns.
//          Rows NORD+1..LDIM are neither read nor written.
//   NORD   (in) order of the matrix. NORD <= 0: nothing is done, A and IPERM are untouched.
//   NCOL   (in) number of columns that every row operation covers; the declared column count.
//   LDIM   (in) leading dimension of A.
//   IPERM  (work) NORD integers; scratch on return (after a row exchange neither the row record
//          nor the identity).
//
// Preconditions: 1 <= NORD <= LDIM, NCOL >= NORD, NCOL columns of storage in A, NORD entries
// in IPERM. Subscripts are checked (rows of A against 1..LDIM, columns against 1..NCOL, IPERM
// against 1..NORD) and a violation calls subscript_out_of_range().
// No error return, no singularity test, no tolerance: a zero pivot divides by zero.
void INVMAT(float* A, const std::int32_t& NORD, const std::int32_t& NCOL,
            const std::int32_t& LDIM, std::int32_t* IPERM);

// PRDMAT(MODE, A, B, C, NA, NB, NC, LDIM): C = A x B.
//
//   MODE  (in) operation code; 0 is the product. Any other value does nothing (C untouched).
//   A     (in) real array stored by columns, leading dimension LDIM: NA rows by NB columns.
//   B     (in) real array stored by columns, leading dimension LDIM: NB rows by NC columns.
//   C     (out) real array stored by columns, leading dimension LDIM: NA rows by NC columns;
//         only C(1..NA, 1..NC) is written. C must not share storage with A or B.
//   NA, NB, NC (in) rows of the result, summation length, columns of the result.
//   LDIM  (in) leading dimension of A, B and C.
//
// C(I, J) is cleared, then the products A(I, K) x B(K, J), each rounded to single precision,
// are added into it in ascending K, every partial sum rounded to single precision.
// NB <= 0 clears C(1..NA, 1..NC); NA <= 0 or NC <= 0 leaves C untouched.
// Preconditions: NA, NB <= LDIM; the caller supplies every column that the product addresses.
// Rows are checked against 1..LDIM and columns against being at least 1 (the arrays have no
// declared column count); a violation calls subscript_out_of_range().
void PRDMAT(const std::int32_t& MODE, const float* A, const float* B, float* C,
            const std::int32_t& NA, const std::int32_t& NB, const std::int32_t& NC,
            const std::int32_t& LDIM);

}  // namespace matrix
