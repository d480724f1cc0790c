// Tests of the inner-node rule: the integer part of N - 1 in extended precision, at whole
// numbers, just below them, for the printed N of a results file and beyond 32 bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "listing/inner-nodes.h"

namespace {

TEST(InnerNodes, IntegerPartOfNMinusOne) {
    struct Case {
        long double N;
        bool fits;
        std::int32_t NN;  // -7 when it does not fit: NN is left as it was
    };
    const Case cases[] = {
        {1.0f, true, 0},
        {1.5f, true, 0},
        {0.5f, true, 0},  // truncated toward zero
        {2.0f, true, 1},
        {25.0f, true, 24},
        {25.99999f, true, 24},
        {std::nextafter(25.0f, 0.0f), true, 23},
        {std::nextafter(2.0f, 0.0f), true, 0},
        // A single-precision N keeps its whole value: 16777217 is not a float, 16777218 is.
        {16777218.0f, true, 16777217},
        // The printed N = 3.00000 read half a unit of its last decimal either side.
        {3.0L - 0.000005L, true, 1},
        {3.0L + 0.000005L, true, 2},
        // 2^31 is a float and gives the largest 32-bit integer; the next float does not fit.
        {2147483648.0f, true, 2147483647},
        {std::nextafter(2147483648.0f, 3e9f), false, -7},
        {1e10f, false, -7},
        {std::numeric_limits<float>::infinity(), false, -7},
        {std::numeric_limits<float>::quiet_NaN(), false, -7},
        {-3e9f, false, -7},
    };
    for (const Case& c : cases) {
        std::int32_t NN = -7;
        EXPECT_EQ(listing::inner_nodes(c.N, NN), c.fits) << "N = " << static_cast<double>(c.N);
        EXPECT_EQ(NN, c.NN) << "N = " << static_cast<double>(c.N);
    }
}

}  // namespace
