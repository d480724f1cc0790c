// The source position of the statements of PLOVEK.
#pragma once

#include "recordio/report.h"

namespace driver {

inline void at(int line) { recordio::set_position("PLOVEK", line); }

}  // namespace driver
