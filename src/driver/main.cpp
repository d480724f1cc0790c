// PLOVEK: the run driver. One run computes one case: the start-up dialog, the case and node
// records, the nodal equations and their solution, the results listing, the close-down.
#include "driver/listing.h"
#include "driver/network.h"
#include "driver/run.h"
#include "listing/inner-nodes.h"
#include "recordio/recordio.h"
#include "setup/setup.h"

namespace {

using namespace driver;
using listing::inner_nodes;
using recordio::console_unit, recordio::item;

Run run;

// The case does not fit the arrays: three console records, nothing to the results.
void refuse_dimension(Run& r, bool nn_fits) {
    recordio::write_list(PLOVEK(46), console_unit,
                         {item("  la dimension del programa es "), item(r.NMAX)});
    if (nn_fits)
        recordio::write_list(PLOVEK(47), console_unit,
                             {item("  y los datos la superan "), item(r.NN)});
    else
        recordio::write_list(PLOVEK(47), console_unit,
                             {item("  y los datos la superan: N - 1 excede el mayor entero")});
    recordio::write_list(PLOVEK(48), console_unit, {item("  el problema no puede resolverse.")});
}

// Steps 3 to 14: everything between the dialog and the close-down. Returns whether the results
// table was written: not when the data of the input file end before it, or the case is refused.
bool compute_case(Run& r) {
    setup::NXTDAT(r.IUIN, r.IFLAG);
    if (r.IFLAG == 0) return false;

    recordio::read_list(PLOVEK(41), r.IUIN, {item(r.CA), item(r.N)});
    if (!(r.CA > 0.0f)) r.CA = 1.0f;
    if (!(r.N > 0.0f)) r.N = 10.0f;
    const bool nn_fits = inner_nodes(r.N, r.NN);
    if (!nn_fits || r.NN > r.NMAX) {
        refuse_dimension(r, nn_fits);
        return false;
    }

    write_header(r);
    for (r.I = 1; r.I <= r.NN; ++r.I) {
        setup::NXTDAT(r.IUIN, r.IFLAG);
        if (r.IFLAG == 0) return false;
        recordio::read_list(PLOVEK(67), r.IUIN, {item(r.CT[r.I - 1]), item(r.CC[r.I - 1])});
        assemble_row(r);
        write_echo(r);
    }
    // A string without inner nodes (0 < N < 2) is one insulator between earth and conductor:
    // there are no equations to solve.
    if (r.NN >= 1) {
        add_closing_term(r);
        solve(r);
    }
    write_results(r);
    return true;
}

}  // namespace

int main() {
    Run& r = run;
    r.NMAX = NMAX_DIM;
    setup::OPNRUN(r.IREP, r.IUIN, r.IUOUT, r.IUOUT2, r.FNIN, r.FNOUT, r.FNOUT2, r.TITLE);
    const bool table_written = compute_case(r);
    setup::ENDRUN(r.IUIN, r.IUOUT, r.IUOUT2, r.FNIN, r.FNOUT, r.FNOUT2);
    // A run that stops without its results table says so by its exit status.
    recordio::stop(PLOVEK(96), table_written ? 0 : 2);
}
