// Tests of PRDMAT: the documented examples as a table, the rounding of every product
// and partial sum in ascending K, the elements that are and are not written, and the subscript
// checks of a wrong call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "matrix/matrix.h"

namespace {

using matrix::PRDMAT;

const float sentinel = std::numeric_limits<float>::quiet_NaN();

std::vector<float> column_major(const std::vector<std::vector<float>>& rows, std::int32_t ldim,
                                std::int32_t ncol) {
    std::vector<float> a(static_cast<std::size_t>(ldim) * ncol, sentinel);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) a[r + ldim * c] = rows[r][c];
    return a;
}

bool same_bits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

struct Example {
    std::string name;
    std::int32_t na, nb, nc, ldim;
    std::vector<std::vector<float>> a, b;  // rows of A and of B
    std::vector<std::vector<float>> c;     // rows of C(1..NA, 1..NC) expected; empty: untouched
};

std::vector<Example> examples() {
    const float h = std::ldexp(1.0f, -24);         // half a unit in the last place of 1
    const float g = 1.0f + std::ldexp(1.0f, -12);  // g x g = 1 + 2^-11 + 2^-24
    return {
        {"the product example", 2, 2, 1, 2, {{1, 2}, {3, 4}}, {{5}, {6}}, {{17}, {39}}},
        {"order 1", 1, 1, 1, 1, {{3}}, {{0.5f}}, {{1.5f}}},
        {"leading dimension larger than the sizes", 2, 2, 2, 4, {{1, 2}, {3, 4}},
         {{5, 1}, {6, -1}}, {{17, -1}, {39, -1}}},
        {"NB = 0 clears C(1..NA, 1..NC)", 2, 0, 2, 3, {{1, 2}, {3, 4}}, {{5, 6}, {7, 8}},
         {{0, 0}, {0, 0}}},
        {"NA = 0 leaves C untouched", 0, 2, 1, 2, {{1, 2}, {3, 4}}, {{5}, {6}}, {}},
        {"NC = 0 leaves C untouched", 2, 2, 0, 2, {{1, 2}, {3, 4}}, {{5}, {6}}, {}},
        {"NA < 0 leaves C untouched", -1, 2, 1, 2, {{1, 2}, {3, 4}}, {{5}, {6}}, {}},
        // 1 + h is a tie and rounds to 1, and so does the next 1 + h: ascending K with every
        // partial sum stored in single precision gives 1; descending K, or an extended sum,
        // would give 1 + 2^-23.
        {"partial sums rounded in ascending K", 1, 3, 1, 3, {{1, h, h}}, {{1}, {1}, {1}}, {{1}}},
        // g x g = 1 + 2^-11 + 2^-24 rounds (a tie, to even) to 1 + 2^-11 before it is added to
        // the next term, -1: the result is 2^-11, not 2^-11 + 2^-24.
        {"each product rounded before the addition", 1, 2, 1, 2, {{g, -1}}, {{g}, {1}},
         {{std::ldexp(1.0f, -11)}}},
    };
}

TEST(Prdmat, DocumentedExamples) {
    for (const Example& e : examples()) {
        SCOPED_TRACE("example [" + e.name + "]");
        const int a_cols = static_cast<int>(e.a[0].size());
        const int b_cols = static_cast<int>(e.b[0].size());
        const int c_cols = std::max(e.nc, 1) + 1;  // one spare column that must stay untouched
        const std::vector<float> a = column_major(e.a, e.ldim, a_cols);
        const std::vector<float> b = column_major(e.b, e.ldim, b_cols);
        std::vector<float> c(static_cast<std::size_t>(e.ldim) * c_cols, sentinel);
        const std::vector<float> a0 = a, b0 = b;

        PRDMAT(0, a.data(), b.data(), c.data(), e.na, e.nb, e.nc, e.ldim);

        for (int r = 1; r <= e.ldim; ++r) {
            for (int col = 1; col <= c_cols; ++col) {
                SCOPED_TRACE("C(" + std::to_string(r) + ", " + std::to_string(col) + ")");
                const float got = c[(r - 1) + e.ldim * (col - 1)];
                if (!e.c.empty() && r <= e.na && col <= e.nc) {
                    EXPECT_TRUE(same_bits(got, e.c[r - 1][col - 1]))
                        << "got [" << got << "] expected [" << e.c[r - 1][col - 1] << "]";
                } else {
                    EXPECT_TRUE(std::isnan(got)) << "written outside C(1..NA, 1..NC): [" << got
                                                 << "]";
                }
            }
        }
        EXPECT_EQ(std::memcmp(a.data(), a0.data(), a.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(b.data(), b0.data(), b.size() * sizeof(float)), 0);
    }
}

TEST(Prdmat, OrderEqualToLeadingDimensionMatchesTheAscendingSums) {
    constexpr int n = 24;
    std::vector<float> a(n * n), b(n), c(n + 4, sentinel);
    for (int k = 0; k < n * n; ++k) a[k] = static_cast<float>((k * 37) % 101 - 50) / 7.0f;
    for (int k = 0; k < n; ++k) b[k] = static_cast<float>(k % 9 - 4) / 3.0f;
    PRDMAT(0, a.data(), b.data(), c.data(), n, n, 1, n);
    for (int i = 0; i < n; ++i) {
        // X(I) = A(I,1) x B(1) + ... + A(I,24) x B(24), each product and each partial sum
        // rounded to single precision (single-precision operations round correctly).
        float sum = 0.0f;
        for (int k = 0; k < n; ++k) {
            volatile float t = a[i + n * k] * b[k];
            sum = t + sum;
        }
        EXPECT_TRUE(same_bits(c[i], sum)) << "C(" << i + 1 << ") [" << c[i] << "] [" << sum << "]";
    }
    for (int k = n; k < n + 4; ++k) EXPECT_TRUE(std::isnan(c[k]));
}

// The statements as they read: each product and partial sum in extended precision, rounded to
// single precision on store. Values spread over the whole exponent range give subnormal
// products, cancellations and overflows; every C element must have the same bits.
TEST(Prdmat, SameBitsAsTheStatementsInExtendedPrecision) {
    std::uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 32);
    };
    // A random sign and significand with a biased exponent from `low` to `low + span - 1`.
    auto random_float = [&](std::uint32_t low, std::uint32_t span) {
        const std::uint32_t bits = (next() & 0x807FFFFF) | ((low + next() % span) << 23);
        float x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    };
    for (int trial = 0; trial < 200; ++trial) {
        const int na = 1 + trial % 9, nb = 1 + trial % 7, nc = 1 + trial % 3, ldim = 9;
        std::vector<float> a(ldim * nb), b(ldim * nc), c(ldim * nc, sentinel);
        // Half of the trials keep the magnitudes near 1, where sums cancel rather than overflow.
        const std::uint32_t low = trial % 2 ? 0 : 124, span = trial % 2 ? 255 : 6;
        for (float& x : a) x = random_float(low, span);
        for (float& x : b) x = random_float(low, span);
        PRDMAT(0, a.data(), b.data(), c.data(), na, nb, nc, ldim);
        for (int j = 0; j < nc; ++j) {
            for (int i = 0; i < na; ++i) {
                float sum = 0.0f;
                for (int k = 0; k < nb; ++k) {
                    const float t = static_cast<float>(static_cast<long double>(a[i + ldim * k]) *
                                                       b[k + ldim * j]);
                    sum = static_cast<float>(static_cast<long double>(t) + sum);
                }
                const float got = c[i + ldim * j];
                EXPECT_TRUE(same_bits(got, sum) || (std::isnan(got) && std::isnan(sum)))
                    << "trial [" << trial << "] C(" << i + 1 << ", " << j + 1 << ") [" << got
                    << "] [" << sum << "]";
            }
        }
    }
}

TEST(Prdmat, ModeOtherThanZeroLeavesCUntouched) {
    const std::vector<float> a = {1, 3, 2, 4}, b = {5, 6};
    std::vector<float> c = {-1, -2};
    for (std::int32_t mode : {1, 2, -1}) {
        PRDMAT(mode, a.data(), b.data(), c.data(), 2, 2, 1, 2);
        EXPECT_EQ(c, (std::vector<float>{-1, -2})) << "MODE [" << mode << "]";
    }
}

class PrdmatDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PrdmatDeathTest, RowsBeyondTheLeadingDimensionAreASubscriptError) {
    const std::vector<float> a(8, 1.0f), b(8, 1.0f);
    std::vector<float> c(8);
    EXPECT_DEATH(PRDMAT(0, a.data(), b.data(), c.data(), 3, 2, 1, 2), "");  // NA > LDIM
    EXPECT_DEATH(PRDMAT(0, a.data(), b.data(), c.data(), 2, 3, 1, 2), "");  // NB > LDIM
}

}  // namespace
