// PLOVEK: the run driver. One run computes one case: the start-up dialog, the case and node
// records, the nodal equations and their solution, the results listing, the close-down.
#include <cstdint>

#include "driver/listing.h"
#include "driver/network.h"
#include "driver/run.h"
#include "driver/source-unit.h"
#include "recordio/recordio.h"
#include "setup/setup.h"

namespace {

using namespace driver;
using recordio::console_unit, recordio::item;

Run run;

// The integer part of N - 1, evaluated in extended precision (exact for N >= 1). False when it
// does not fit a 32-bit integer.
bool inner_nodes(float N, std::int32_t& NN) {
    const long double n_minus_1 = static_cast<long double>(N) - 1.0L;
    if (n_minus_1 >= 2147483648.0L) return false;
    NN = static_cast<std::int32_t>(n_minus_1);
    return true;
}

// The case does not fit the arrays: three console records, nothing to the results.
void refuse_dimension(Run& r, bool nn_fits) {
    at(46);
    recordio::write_list(console_unit, {item("  la dimension del programa es "), item(r.NMAX)});
    at(47);
    if (nn_fits)
        recordio::write_list(console_unit, {item("  y los datos la superan "), item(r.NN)});
    else
        recordio::write_list(console_unit,
                             {item("  y los datos la superan: N - 1 excede el mayor entero")});
    at(48);
    recordio::write_list(console_unit, {item("  el problema no puede resolverse.")});
    at(49);
}

// Steps 3 to 14: everything between the dialog and the close-down. Returns where the data of
// the input file ends, or the case is refused.
void compute_case(Run& r) {
    at(39);
    setup::NXTDAT(r.IUIN, r.IFLAG);
    at(39);
    at(40);
    if (r.IFLAG == 0) return;

    at(41);
    recordio::read_list(r.IUIN, {item(r.CA), item(r.N)});
    at(42);
    if (!(r.CA > 0.0f)) r.CA = 1.0f;
    at(43);
    if (!(r.N > 0.0f)) r.N = 10.0f;
    at(44);
    const bool nn_fits = inner_nodes(r.N, r.NN);
    at(45);
    if (!nn_fits || r.NN > r.NMAX) {
        refuse_dimension(r, nn_fits);
        return;
    }

    write_header(r);
    for (r.I = 1; r.I <= r.NN; ++r.I) {
        at(64);
        at(65);
        setup::NXTDAT(r.IUIN, r.IFLAG);
        at(65);
        at(66);
        if (r.IFLAG == 0) return;
        at(67);
        recordio::read_list(r.IUIN, {item(r.CT[r.I - 1]), item(r.CC[r.I - 1])});
        assemble_row(r);
        write_echo(r);
        at(73);
    }
    // A string without inner nodes (0 < N < 2) is one insulator between earth and conductor:
    // there are no equations to solve.
    if (r.NN >= 1) {
        add_closing_term(r);
        solve(r);
    }
    write_results(r);
}

}  // namespace

int main() {
    Run& r = run;
    at(35);
    r.NMAX = NMAX_DIM;
    at(36);
    setup::OPNRUN(r.IREP, r.IUIN, r.IUOUT, r.IUOUT2, r.FNIN, r.FNOUT, r.FNOUT2, r.TITLE);
    at(36);
    compute_case(r);
    at(95);
    setup::ENDRUN(r.IUIN, r.IUOUT, r.IUOUT2, r.FNIN, r.FNOUT, r.FNOUT2);
    at(97);
    at(96);
    recordio::stop();
}
