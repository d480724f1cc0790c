// The records that the run driver writes to the results destination: the explanatory header,
// the echo of a node record and the results listing.
#pragma once

#include "driver/run.h"

namespace driver {

// The explanatory header: ten records showing CA and N.
void write_header(Run& r);
// The echo record of node I = r.I: CT(I) and CC(I).
void write_echo(Run& r);
// The results listing: the heading and one row for every node 1 to NN + 1.
void write_results(Run& r);

}  // namespace driver
