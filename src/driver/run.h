// Every variable of the case that the run driver PLOVEK holds: one static, zero-initialised
// struct, passed by reference. Arrays are indexed from 1 in the system's terms and stored
// 0-based here: element I at [I - 1]; A(r, c) at [(r - 1) + NMAX * (c - 1)].
#pragma once

#include <cstdint>

#include "recordio/report.h"
#include "recordio/text.h"

namespace driver {

// The routine of the run driver, whose statements reports name as PLOVEK(line).
inline constexpr recordio::Routine PLOVEK{"PLOVEK"};

// The fixed dimension of every array of the case: the largest number of inner nodes.
inline constexpr std::int32_t NMAX_DIM = 24;

struct Run {
    // Dimension (set to 24 by the first step of the run) and units: input data file, results
    // destination, second destination (0: none, never changed), and the report style read.
    std::int32_t NMAX{}, IUIN = 5, IUOUT = 6, IUOUT2{}, IREP{};
    // Names of the input data file, the results destination and the second destination.
    recordio::Text<36> FNIN, FNOUT, FNOUT2;
    // The program's title shown by the start-up dialog: "PLOVEK" and 30 blanks, then 36 blanks.
    recordio::Text<36> TITLE[2] = {recordio::Text<36>("PLOVEK"), recordio::Text<36>()};
    // Result of the data-line filter: 1 = a data line follows, 0 = end of file.
    std::int32_t IFLAG{};
    // The case record: capacitance of one insulator and number of insulators (a real).
    float CA{}, N{};
    // Number of inner nodes: the integer part of N - 1.
    std::int32_t NN{};
    // The node records: capacitance of inner node I to earth and to the conductor.
    float CT[NMAX_DIM]{}, CC[NMAX_DIM]{};
    // The nodal matrix, stored by columns with leading dimension NMAX; after the solve the
    // inverse of its leading NN x NN block.
    float A[NMAX_DIM * NMAX_DIM]{};
    // Right-hand side and solution: the node potentials in per unit.
    float B[NMAX_DIM]{}, X[NMAX_DIM]{};
    // Work vector of INVMAT; never read by the driver.
    std::int32_t IPIV[NMAX_DIM]{};
    // PRDMAT's column count (1) and mode (0), and the node index of the node and results loops.
    std::int32_t NCOLB{}, IMODE{}, I{};
    // Voltage between two successive nodes (results listing).
    float DIF{};
};

}  // namespace driver
