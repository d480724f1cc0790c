// The sweep of plovek-campo: a geometry solved at every combination of the values of some of its
// keys, in this process or in worker processes, each point's row written in order as soon as it
// and those before it are computed, kept and reused with --continuar, split with --parte.
#pragma once

#include <string>

#include "plovek-campo/orden.h"

namespace plovek_campo {

// Runs the sweep of the order (orden.barrido not empty) over the geometry file's text: the
// rows of its part on standard output (text, --csv or --json's JSON Lines) in the points' order,
// each point's network into --casos, each point kept in --continuar as soon as it is solved, and
// at the end the chart of --svg. A point that does not build
// or solve is a row with its reason. The status: 0, 1 when a file cannot be used or the
// geometry itself is refused, 2 when a swept key names no number of the geometry.
int barrer(const Orden& orden, const std::string& texto);

}  // namespace plovek_campo
