// The source position of the statements of SUBIMP.
#pragma once

#include "recordio/report.h"

namespace setup {

inline void at(int line) { recordio::set_position("SUBIMP", line); }

}  // namespace setup
