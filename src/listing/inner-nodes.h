// The number of inner nodes NN of a string of N insulators, as the run driver takes it from N and
// the reader of a results file from the N printed there.
#pragma once

#include <cstdint>

namespace listing {

// The integer part of N - 1, evaluated in extended precision (exact for a single-precision N of
// 1 or more). False, with NN as it was, when it does not fit a 32-bit integer.
constexpr bool inner_nodes(long double N, std::int32_t& NN) {
    const long double n_minus_1 = N - 1.0L;
    if (!(n_minus_1 > -2147483649.0L && n_minus_1 < 2147483648.0L)) return false;
    NN = static_cast<std::int32_t>(n_minus_1);
    return true;
}

}  // namespace listing
