// The insulator-string network model: the nodal capacitance equations A X = B of the inner
// nodes, assembled row by row in the node loop of the run, closed and solved after it.
#pragma once

#include "driver/run.h"

namespace driver {

// Row assembling for node I = r.I, right after CT(I) and CC(I) have been read, in this order:
// if I > 1, A(I, I-1) = -CA; if I < NN, A(I, I+1) = -CA; A(I, I) = CT(I) + CC(I) + CA * 2.0;
// B(I) = CC(I). Requires 1 <= I <= NN <= NMAX = 24; other elements of A and B are not written.
void assemble_row(Run& r);

// Closing term, once after the row of node NN: B(NN) = CA + B(NN).
void add_closing_term(Run& r);

// Solve: INVMAT(A, NN, NN, NMAX, IPIV); NCOLB = 1; IMODE = 0;
// PRDMAT(IMODE, A, B, X, NN, NN, NCOLB, NMAX). Fills X(1..NN); A holds the inverse afterwards.
// Requires 1 <= NN <= NMAX = 24.
void solve(Run& r);

// After the solve: whether X(1..NN) and the inverse in A(1..NN, 1..NN) are all finite.
bool solution_is_finite(const Run& r);

}  // namespace driver
