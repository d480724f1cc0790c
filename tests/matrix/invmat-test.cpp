// Tests of INVMAT: the documented examples as a table, the pivot rule, the scratch
// contents of IPERM, the untouched storage outside the block, the extended-precision rule of the
// elimination, a scale-free residual ratio, the same bits and flags as the statements where a
// difference rounded to double would store another float, and the subscript checks of a wrong
// call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "matrix/matrix.h"

namespace {

using matrix::INVMAT;

constexpr float eps = std::numeric_limits<float>::epsilon();
const float sentinel = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t iperm_sentinel = -777;

// A column-major array of `ldim` rows and `ncol` columns, every element a sentinel of its own
// (-1000 less its position, so that a moved sentinel shows), with the given rows stored into its
// top rows.
std::vector<float> column_major(const std::vector<std::vector<float>>& rows, std::int32_t ldim,
                                std::int32_t ncol) {
    std::vector<float> a(static_cast<std::size_t>(ldim) * ncol);
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = -1000.0f - static_cast<float>(k);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) a[r + ldim * c] = rows[r][c];
    return a;
}

float at(const std::vector<float>& a, std::int32_t ldim, std::int32_t r, std::int32_t c) {
    return a[(r - 1) + static_cast<std::size_t>(ldim) * (c - 1)];
}

bool same_bits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// A deterministic generator of reals in [-1, 1), the same on every platform.
struct Lcg {
    std::uint64_t state;
    float next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<float>(static_cast<std::int64_t>(state >> 40) - (1 << 23)) / (1 << 23);
    }
};

struct Example {
    std::string name;
    std::int32_t nord, ncol, ldim;
    std::vector<std::vector<float>> rows;      // the NORD rows of NCOL values given
    std::vector<std::vector<float>> expected;  // the NORD rows on return, bit for bit
    std::vector<std::int32_t> iperm;           // IPERM(1..NORD) on return
};

// Every expected value is derived by hand from the algorithm of INVMAT (and agrees with an
// exact rational model of it): a value is exact where written plainly.
std::vector<Example> examples() {
    return {
        {"order 1", 1, 1, 1, {{4.0f}}, {{0.25f}}, {1}},
        {"order 1 with extra columns, rest of row 1 divided by the old A(1,1)", 1, 3, 3,
         {{4.0f, 2.0f, 6.0f}}, {{0.25f, 0.5f, 1.5f}}, {1}},
        {"order 1, negative, with an extra column", 1, 2, 2, {{-8.0f, 3.0f}},
         {{-0.125f, -0.375f}}, {1}},
        // Step 1: |-1| >= |1| makes row 2 the pivot row; rows exchanged, IPERM = (2, 1). Scaling
        // by -1 gives (-1, -3); row 2 becomes (1, 5). Step 2: row 2 scaled by 5 gives (0.2f,
        // 0.2f); row 1: A(1,1) = -1 + 3 x 0.2f = -26843545 x 2^-26 exactly, a tie rounded to even,
        // -13421772 x 2^-25, one unit below 0.4f in magnitude; A(1,2) = 3 x 0.2f rounded, 0.6f.
        // Unscrambling exchanges columns 1 and 2 and writes only IPERM(2) = IPERM(1) = 2.
        {"2 x 2 tie: the last row of equal magnitude is the pivot row", 2, 2, 2,
         {{1.0f, 2.0f}, {-1.0f, 3.0f}},
         {{0.6f, -std::nextafter(0.4f, 0.0f)}, {0.2f, 0.2f}}, {2, 2}},
        // The same with a right-hand side (4, 1) and spare rows: the solution (2, 1) is exact,
        // and the unscrambling moves rows 1..NORD of columns 1..NORD only.
        {"tie with an extra column and rows 3..4 spare", 2, 3, 4,
         {{1.0f, 2.0f, 4.0f}, {-1.0f, 3.0f, 1.0f}},
         {{0.6f, -std::nextafter(0.4f, 0.0f), 2.0f}, {0.2f, 0.2f, 1.0f}}, {2, 2}},
        {"zero in A(1,1) with a non-zero below it", 2, 2, 2, {{0.0f, 1.0f}, {2.0f, 3.0f}},
         {{-1.5f, 0.5f}, {1.0f, 0.0f}}, {2, 2}},
        // Row 1 scaled by 2: (0.5, 0.5, 2.5); row 2: (-0.5, 2.5, 7.5); row 2 scaled by 2.5:
        // (-0.2f, 0.4f, 3); row 1: 0.5 + 0.2f x 0.5 rounds to 0.6f, -0.4f x 0.5 = -0.2f, 2.5 - 1.5.
        {"extra columns: solution (1, 3) and the inverse", 2, 3, 2,
         {{2.0f, 1.0f, 5.0f}, {1.0f, 3.0f, 10.0f}},
         {{0.6f, -0.2f, 1.0f}, {-0.2f, 0.4f, 3.0f}}, {1, 2}},
        {"leading dimension larger than the order: rows 3..5 untouched", 2, 3, 5,
         {{2.0f, 1.0f, 5.0f}, {1.0f, 3.0f, 10.0f}},
         {{0.6f, -0.2f, 1.0f}, {-0.2f, 0.4f, 3.0f}}, {1, 2}},
        // Rows e2, e3, e1: step 1 exchanges rows 1 and 3 (IPERM 3, 2, 1), step 2 rows 2 and 3
        // (IPERM 3, 1, 2); unscrambling: I = 1 finds J = 2 (IPERM 3, 3, 2), I = 2 finds J = 3
        // (IPERM 3, 3, 3). The inverse is the transpose.
        {"permutation matrix: two exchanges and two unscramblings", 3, 3, 3,
         {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {3, 3, 3}},
    };
}

TEST(Invmat, DocumentedExamples) {
    for (const Example& e : examples()) {
        SCOPED_TRACE("example [" + e.name + "]");
        // One spare column beyond NCOL, and one spare IPERM entry beyond NORD, must stay as given.
        std::vector<float> a = column_major(e.rows, e.ldim, e.ncol + 1);
        const std::vector<float> given = a;
        std::vector<std::int32_t> iperm(e.nord + 1, iperm_sentinel);

        INVMAT(a.data(), e.nord, e.ncol, e.ldim, iperm.data());

        for (std::int32_t r = 1; r <= e.ldim; ++r) {
            for (std::int32_t c = 1; c <= e.ncol + 1; ++c) {
                SCOPED_TRACE("element (" + std::to_string(r) + ", " + std::to_string(c) + ")");
                if (r <= e.nord && c <= e.ncol) {
                    EXPECT_TRUE(same_bits(at(a, e.ldim, r, c), e.expected[r - 1][c - 1]))
                        << "got [" << at(a, e.ldim, r, c) << "] expected ["
                        << e.expected[r - 1][c - 1] << "]";
                } else {
                    EXPECT_TRUE(same_bits(at(a, e.ldim, r, c), at(given, e.ldim, r, c)))
                        << "outside the block: got [" << at(a, e.ldim, r, c) << "]";
                }
            }
        }
        for (std::int32_t i = 1; i <= e.nord; ++i)
            EXPECT_EQ(iperm[i - 1], e.iperm[i - 1]) << "IPERM(" << i << ")";
        EXPECT_EQ(iperm[e.nord], iperm_sentinel) << "IPERM beyond NORD";
    }
}

TEST(Invmat, OrderNotPositiveLeavesEverythingUntouched) {
    struct Row {
        std::int32_t nord, ncol, ldim;
    };
    for (const Row& row : {Row{0, 2, 2}, Row{-1, 2, 2}, Row{0, 0, 0}, Row{-5, -3, 0},
                           Row{std::numeric_limits<std::int32_t>::min(), 2, 2}}) {
        SCOPED_TRACE("NORD [" + std::to_string(row.nord) + "] NCOL [" + std::to_string(row.ncol) +
                     "] LDIM [" + std::to_string(row.ldim) + "]");
        std::vector<float> a = {1.0f, 2.0f, 3.0f, 4.0f};
        std::vector<std::int32_t> iperm = {9, 8, 7};
        INVMAT(a.data(), row.nord, row.ncol, row.ldim, iperm.data());
        EXPECT_EQ(a, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
        EXPECT_EQ(iperm, (std::vector<std::int32_t>{9, 8, 7}));
    }
}

TEST(Invmat, AllZeroColumnMakesRowNordThePivotRow) {
    // Both candidates are 0 >= 0, so the last one, row 2, is the pivot row: the rows are
    // exchanged (IPERM 2, 1) and the unscrambling leaves IPERM 2, 2. The pivot 0 divides by zero.
    std::vector<float> a = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::int32_t> iperm(2, iperm_sentinel);
    INVMAT(a.data(), 2, 2, 2, iperm.data());
    EXPECT_EQ(iperm, (std::vector<std::int32_t>{2, 2}));
    bool all_finite = true;
    for (float v : a) all_finite = all_finite && std::isfinite(v);
    EXPECT_FALSE(all_finite);
}

// Gauss-Jordan without any pivoting, with the arithmetic of INVMAT, for comparison.
std::vector<float> invert_without_pivoting(std::vector<float> a, int n) {
    auto el = [&](int r, int c) -> float& { return a[(r - 1) + n * (c - 1)]; };
    for (int i = 1; i <= n; ++i) {
        const float pivot = el(i, i);
        el(i, i) = 1.0f;
        for (int j = 1; j <= n; ++j)
            el(i, j) = static_cast<float>(static_cast<long double>(el(i, j)) / pivot);
        for (int j = 1; j <= n; ++j) {
            if (j == i) continue;
            const float t = el(j, i);
            el(j, i) = 0.0f;
            for (int k = 1; k <= n; ++k)
                el(j, k) = static_cast<float>(el(j, k) - static_cast<long double>(el(i, k)) * t);
        }
    }
    return a;
}

TEST(Invmat, ColumnDiagonallyDominantMatrixNeedsNoRowExchange) {
    for (int n : {2, 3, 5, 8, 24}) {
        SCOPED_TRACE("order [" + std::to_string(n) + "]");
        Lcg lcg{static_cast<std::uint64_t>(n) * 7919u};
        std::vector<float> a(n * n);
        for (int c = 0; c < n; ++c) {
            float off = 0.0f;
            for (int r = 0; r < n; ++r) {
                if (r == c) continue;
                a[r + n * c] = lcg.next();
                off += std::fabs(a[r + n * c]);
            }
            // Strictly dominant in its column, of either sign.
            a[c + n * c] = (c % 2 ? -1.0f : 1.0f) * (off + 0.25f + std::fabs(lcg.next()));
        }
        std::vector<std::int32_t> iperm(n, iperm_sentinel);
        const std::vector<float> expected = invert_without_pivoting(a, n);
        INVMAT(a.data(), n, n, n, iperm.data());
        for (int i = 1; i <= n; ++i) EXPECT_EQ(iperm[i - 1], i) << "IPERM(" << i << ")";
        for (int k = 0; k < n * n; ++k)
            EXPECT_TRUE(same_bits(a[k], expected[k])) << "position [" << k << "]";
    }
}

// The scale-free residual ratio of an inverse:
// ||I - A Ainv||_1 / (n ||A||_1 ||Ainv||_1 eps), computed in double precision.
double residual_ratio(const std::vector<float>& a, const std::vector<float>& ainv, int n,
                      int ldim) {
    auto norm1 = [&](const std::vector<float>& m) {
        double best = 0.0;
        for (int c = 0; c < n; ++c) {
            double sum = 0.0;
            for (int r = 0; r < n; ++r) sum += std::fabs(static_cast<double>(m[r + ldim * c]));
            best = std::max(best, sum);
        }
        return best;
    };
    double resid = 0.0;
    for (int c = 0; c < n; ++c) {
        double sum = 0.0;
        for (int r = 0; r < n; ++r) {
            double p = (r == c) ? 1.0 : 0.0;
            for (int k = 0; k < n; ++k)
                p -= static_cast<double>(a[r + ldim * k]) * ainv[k + ldim * c];
            sum += std::fabs(p);
        }
        resid = std::max(resid, sum);
    }
    return resid / (n * norm1(a) * norm1(ainv) * eps);
}

// Random and structured matrices of every order up to that of the largest case.
struct Family {
    const char* name;
    float (*element)(Lcg&, int r, int c, int n);
};

const Family families[] = {
    {"random", [](Lcg& g, int, int, int) { return g.next(); }},
    {"random, graded rows",
     [](Lcg& g, int r, int, int) { return g.next() * std::ldexp(1.0f, -r / 2); }},
    {"insulator string", [](Lcg& g, int r, int c, int) {
         return r == c ? 2.0f + std::fabs(g.next()) : (std::abs(r - c) == 1 ? -1.0f : 0.0f);
     }},
    {"lower triangular ones", [](Lcg&, int r, int c, int) { return r >= c ? 1.0f : 0.0f; }},
};

std::vector<float> family_matrix(const Family& family, int n, int ldim) {
    Lcg lcg{static_cast<std::uint64_t>(1000 * n + ldim)};
    std::vector<float> a(static_cast<std::size_t>(ldim) * n, 0.0f);
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) a[r + ldim * c] = family.element(lcg, r, c, n);
    return a;
}

TEST(Invmat, ResidualRatioAgainstSinglePrecisionEpsilon) {
    // The usual threshold for this ratio is 30; a sound inversion stays of order 1.
    constexpr double threshold = 30.0;
    for (const Family& family : families) {
        for (int n = 1; n <= 24; ++n) {
            for (int ldim : {n, 24}) {
                SCOPED_TRACE(std::string("matrix [") + family.name + "] order [" +
                             std::to_string(n) + "] LDIM [" + std::to_string(ldim) + "]");
                const std::vector<float> a = family_matrix(family, n, ldim);
                std::vector<float> ainv = a;
                std::vector<std::int32_t> iperm(n);
                INVMAT(ainv.data(), n, n, ldim, iperm.data());
                const double ratio = residual_ratio(a, ainv, n, ldim);
                EXPECT_LT(ratio, threshold) << "ratio [" << ratio << "]";
            }
        }
    }
}

TEST(Invmat, OrderEqualToLeadingDimensionUsesTheWholeStorage) {
    constexpr int n = 24;
    Lcg lcg{24};
    // The array exactly, then a guard that must stay untouched.
    std::vector<float> storage(n * n + 8, sentinel);
    for (int k = 0; k < n * n; ++k) storage[k] = lcg.next();
    const std::vector<float> a(storage.begin(), storage.begin() + n * n);
    std::vector<std::int32_t> iperm(n + 2, iperm_sentinel);
    INVMAT(storage.data(), n, n, n, iperm.data());
    for (int k = n * n; k < n * n + 8; ++k) EXPECT_TRUE(std::isnan(storage[k]));
    EXPECT_EQ(iperm[n], iperm_sentinel);
    EXPECT_EQ(iperm[n + 1], iperm_sentinel);
    const std::vector<float> ainv(storage.begin(), storage.begin() + n * n);
    EXPECT_LT(residual_ratio(a, ainv, n, n), 30.0);
}

// INVMAT as its statements read, row by row, with no checked view and no reordering: the model
// that the routine must match bit for bit.
void invmat_model(float* a, int nord, int ncol, int ldim, std::int32_t* iperm) {
    auto A = [&](int r, int c) -> float& { return a[(r - 1) + ldim * (c - 1)]; };
    for (int i = 1; i <= nord; ++i) iperm[i - 1] = i;
    for (int I = 1; I <= nord; ++I) {
        float T = 0.0f;
        int L = I;
        for (int J = I; J <= nord; ++J) {
            if (std::fabs(A(J, I)) >= T) {
                T = std::fabs(A(J, I));
                L = J;
            }
        }
        if (L != I) {
            for (int J = 1; J <= ncol; ++J) std::swap(A(I, J), A(L, J));
            std::swap(iperm[I - 1], iperm[L - 1]);
        }
        T = A(I, I);
        A(I, I) = 1.0f;
        for (int J = 1; J <= ncol; ++J)
            A(I, J) = static_cast<float>(static_cast<long double>(A(I, J)) / T);
        for (int J = 1; J <= nord; ++J) {
            if (J == I) continue;
            T = A(J, I);
            A(J, I) = 0.0f;
            for (int K = 1; K <= ncol; ++K)
                A(J, K) = static_cast<float>(static_cast<long double>(A(J, K)) -
                                             static_cast<long double>(A(I, K)) * T);
        }
    }
    for (int I = 1; I <= nord - 1; ++I) {
        int J = I;
        while (iperm[J - 1] != I) ++J;
        if (J == I) continue;
        for (int K = 1; K <= nord; ++K) std::swap(A(K, I), A(K, J));
        iperm[J - 1] = iperm[I - 1];
    }
}

// A matrix of order n with `extra` extra columns and LDIM n + 2, with exact zeros, signed zeros,
// ties of magnitude, where the order of the updates or the sign of a zero would show in the bits;
// with `blocks`, zeros that the elimination never fills in.
std::vector<float> statement_order_matrix(int n, int extra, bool blocks) {
    const int ldim = n + 2, ncol = n + extra;
    Lcg lcg{static_cast<std::uint64_t>(77 * n + 7 * extra + blocks)};
    std::vector<float> a(static_cast<std::size_t>(ldim) * ncol);
    for (float& x : a) {
        const float r = lcg.next();
        // A quarter zeros of either sign, some values repeated in magnitude.
        x = r < -0.75f ? std::copysign(0.0f, r + 0.875f)
                       : (r < -0.5f ? std::copysign(0.5f, r + 0.625f) : r);
    }
    // Large elements on the other diagonal keep the matrix regular and make the pivot search
    // exchange rows.
    for (int c = 0; c < n; ++c) a[(n - 1 - c) + ldim * c] += std::copysign(3.0f, lcg.next());
    // Zeros that the elimination never fills in: the two blocks of rows and columns 1..n/2 and
    // n/2+1..n are made independent (the other diagonal stays within them once the rows are taken
    // in reverse).
    if (blocks) {
        for (int c = 0; c < n; ++c)
            for (int r = 0; r < n; ++r)
                if ((n - 1 - r < n / 2) != (c < n / 2))
                    a[r + ldim * c] = std::copysign(0.0f, lcg.next());
    }
    return a;
}

// Matrices with exact zeros, signed zeros, ties of magnitude and extra columns, where the order of
// the updates or the sign of a zero would show in the bits.
TEST(Invmat, SameBitsAsTheStatementsInTheirOrder) {
    for (int n = 1; n <= 26; ++n) {
        for (const auto& [extra, blocks] :
             {std::pair{0, false}, {0, true}, {3, false}, {3, true}}) {
            const int ldim = n + 2, ncol = n + extra;
            SCOPED_TRACE("order [" + std::to_string(n) + "] extra columns [" +
                         std::to_string(extra) + "] blocks [" + std::to_string(blocks) + "]");
            std::vector<float> a = statement_order_matrix(n, extra, blocks);
            std::vector<float> expected = a;
            std::vector<std::int32_t> iperm(n), expected_iperm(n);
            invmat_model(expected.data(), n, ncol, ldim, expected_iperm.data());
            ASSERT_TRUE(std::all_of(expected.begin(), expected.end(),
                                    [](float x) { return std::isfinite(x); }));
            INVMAT(a.data(), n, ncol, ldim, iperm.data());
            for (std::size_t k = 0; k < a.size(); ++k)
                ASSERT_TRUE(same_bits(a[k], expected[k]))
                    << "element [" << k << "] got [" << a[k] << "] expected [" << expected[k]
                    << "]";
            EXPECT_EQ(iperm, expected_iperm);
        }
    }
}

// The elimination update A(J,K) - A(I,K) x T is evaluated with a 64-bit significand and rounded
// once. With u = 1 + 2^-20, t = 1 - 2^-23 and v = 1 + 2^-20 - 2^-23 (all exact floats), the
// exact product u t = 1 + 2^-20 - 2^-23 - 2^-43 rounds in single precision to v itself. For the
// matrix rows (1, u) and (t, v), step 1 (pivot 1, as |t| < 1) stores A(2,2) = v - u t = 2^-43
// exactly; rounding the product first would store 0 and divide by zero at step 2. Then
// A(2,1) = -t / 2^-43, A(2,2) = 2^43, A(1,1) = 1 + u t 2^43 = 2^43 v, A(1,2) = -u 2^43: the
// exact inverse 2^43 [[v, -u], [-t, 1]], every element a float.
TEST(Invmat, EliminationProductIsNotRoundedBeforeTheSubtraction) {
    const float u = 1.0f + std::ldexp(1.0f, -20);
    const float t = 1.0f - std::ldexp(1.0f, -23);
    const float v = 1.0f + std::ldexp(1.0f, -20) - std::ldexp(1.0f, -23);
    volatile float product_rounded = u * t;  // the premise: single precision gives v exactly
    ASSERT_EQ(product_rounded, v);

    std::vector<float> a = column_major({{1.0f, u}, {t, v}}, 2, 2);
    std::vector<std::int32_t> iperm(2);
    INVMAT(a.data(), 2, 2, 2, iperm.data());
    const float s = std::ldexp(1.0f, 43);
    EXPECT_EQ(at(a, 2, 1, 1), s * v);
    EXPECT_EQ(at(a, 2, 1, 2), -s * u);
    EXPECT_EQ(at(a, 2, 2, 1), -s * t);
    EXPECT_EQ(at(a, 2, 2, 2), s);
    EXPECT_EQ(iperm, (std::vector<std::int32_t>{1, 2}));
}

// The same with v = 1: step 1 stores d = fl(1 - u t) = -(7 x 2^20 - 1) x 2^-43 (exact in single
// precision), where the rounded product would give -7 x 2^-23. Step 2 stores A(2,2) = fl(1 / d)
// = -1198372.75 (one division, correctly rounded); with -7 x 2^-23 it would be -1198372.625.
TEST(Invmat, EliminationProductRoundingChangesOneUnitInTheLastPlace) {
    const float u = 1.0f + std::ldexp(1.0f, -20);
    const float t = 1.0f - std::ldexp(1.0f, -23);
    const float d = -std::ldexp(static_cast<float>(7 * (1 << 20) - 1), -43);
    volatile float product_rounded = u * t;
    ASSERT_NE(1.0f - product_rounded, d);
    ASSERT_EQ(1.0f / d, -1198372.75f);
    ASSERT_EQ(1.0f / (1.0f - product_rounded), -1198372.625f);

    std::vector<float> a = column_major({{1.0f, u}, {t, 1.0f}}, 2, 2);
    std::vector<std::int32_t> iperm(2);
    INVMAT(a.data(), 2, 2, 2, iperm.data());
    EXPECT_EQ(at(a, 2, 2, 2), -1198372.75f);
    EXPECT_EQ(at(a, 2, 1, 1), -1198372.75f);
    EXPECT_EQ(at(a, 2, 1, 2), 1198373.875f);
    EXPECT_EQ(at(a, 2, 2, 1), 1198372.625f);
}

// The exception flags that the caller of INVMAT tests, as one call leaves them.
template <typename Call>
int flags_raised_by(Call&& call) {
    std::feclearexcept(FE_ALL_EXCEPT);
    call();
    return std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
}

// An identity of order n in which rows and columns r, r + 1 hold the 2 x 2 matrix [[1, b], [m, a]]
// with |m| < 1: step r takes row r as pivot row and stores A(r + 1, r + 1) = a - b m, the
// difference rounded once; a wrong float there changes the whole inverse.
std::vector<float> with_two_by_two(int n, int r, float a, float b, float m) {
    std::vector<float> matrix(static_cast<std::size_t>(n) * n, 0.0f);
    for (int k = 0; k < n; ++k) matrix[k + n * k] = 1.0f;
    matrix[r - 1 + n * r] = b;
    matrix[r + n * (r - 1)] = m;
    matrix[r + n * r] = a;
    return matrix;
}

// Differences d = a - b m that lie within half a double unit of a midpoint between two floats,
// but further than half a 64-bit unit, on the side away from the float that the midpoint rounds
// to (to even): rounded to double first they give that float, rounded to 64 bits first the
// other one. Found by a search that fixes a and the scale of b and m and lets the 24-bit
// significand M of m count down from 2^24 - 1, taking for each the smallest 24-bit significand B
// of b that puts B M in the range that places d so; the first hit is kept.
struct RoundingCase {
    const char* name;
    float a, b, m;
};
const RoundingCase rounding_cases[] = {
    // a = 1 + 2^-23, b = (2^23 + 9) 2^-47, m = (2^24 - 18) 2^-24: b m = 2^-24 - 162 2^-71, so d
    // is 81 2^-70 above the midpoint 1 + 2^-24, which rounds to 1; the extended statement stores
    // 1 + 2^-23.
    {"normal range", 0x1.000002p+0f, 0x1.000012p-24f, 0x1.ffffdcp-1f},
    // a = 2^-127, b = 8390649 2^-98, m = 16773135 2^-99: b m = 2^-150 + 59287 2^-197, so d is
    // 59287 2^-197 below the midpoint (2^23 - 1) 2^-150 between two subnormal floats, which
    // rounds to 2^-127; the extended statement stores 2^-127 - 2^-149.
    {"subnormal range", 0x1p-127f, 0x1.000ff2p-75f, 0x1.ffe01ep-76f},
    // a = the largest float 2^128 - 2^104, b = (2^23 + 9) 2^80, m = -(2^24 - 18) 2^-24:
    // b m = -(2^103 - 162 2^56), so d is 162 2^56 below the overflow threshold 2^128 - 2^103.
    // Rounded to double it is the threshold and overflows to infinity, raising FE_OVERFLOW; the
    // extended statement stores the largest float and raises nothing.
    {"overflow threshold", 0x1.fffffep+127f, 0x1.000012p+103f, -0x1.ffffdcp-1f},
};

TEST(Invmat, DifferenceRoundedTwiceStoresTheExtendedFloat) {
    for (const RoundingCase& c : rounding_cases) {
        SCOPED_TRACE(std::string("case [") + c.name + "]");
        // The premise: double rounding gives another float than the extended statement.
        const volatile double in_double = double{c.a} - double{c.b} * double{c.m};
        const volatile long double in_extended =
            static_cast<long double>(c.a) - static_cast<long double>(c.b) * c.m;
        ASSERT_FALSE(same_bits(static_cast<float>(in_double), static_cast<float>(in_extended)));
        ASSERT_LT(std::fabs(c.m), 1.0f);
        for (const auto& [n, r] : {std::pair{2, 1}, {13, 12}, {24, 20}}) {
            SCOPED_TRACE("order [" + std::to_string(n) + "] rows [" + std::to_string(r) + "]");
            std::vector<float> expected = with_two_by_two(n, r, c.a, c.b, c.m);
            std::vector<std::int32_t> expected_iperm(n);
            const int expected_flags = flags_raised_by(
                [&] { invmat_model(expected.data(), n, n, n, expected_iperm.data()); });
            std::vector<float> a = with_two_by_two(n, r, c.a, c.b, c.m);
            std::vector<std::int32_t> iperm(n);
            EXPECT_EQ(flags_raised_by([&] { INVMAT(a.data(), n, n, n, iperm.data()); }),
                      expected_flags);
            for (std::size_t k = 0; k < a.size(); ++k)
                ASSERT_TRUE(same_bits(a[k], expected[k]))
                    << "element [" << k << "] got [" << a[k] << "] expected [" << expected[k]
                    << "]";
            EXPECT_EQ(iperm, expected_iperm);
        }
    }
}

// An overflowing store raises FE_OVERFLOW. The identity of order n with an extra column that
// holds b in row n and a in row j, and A(j, n) = m: the last step stores A(j, n + 1) = a - b m,
// which overflows.
TEST(Invmat, OverflowingStoreRaisesTheOverflowFlag) {
    const float a = std::numeric_limits<float>::max(), b = a, m = -0.75f;
    for (const auto& [n, j] : {std::pair{2, 1}, {13, 11}}) {
        SCOPED_TRACE("order [" + std::to_string(n) + "] row [" + std::to_string(j) + "]");
        const int ncol = n + 1;
        std::vector<float> x(static_cast<std::size_t>(n) * ncol, 0.0f);
        for (int k = 0; k < n; ++k) x[k + n * k] = 1.0f;
        x[(j - 1) + n * (n - 1)] = m;
        x[(n - 1) + n * n] = b;
        x[(j - 1) + n * n] = a;
        std::vector<std::int32_t> iperm(n);
        EXPECT_EQ(flags_raised_by([&] { INVMAT(x.data(), n, ncol, n, iperm.data()); }),
                  FE_OVERFLOW);
        EXPECT_EQ(x[(j - 1) + n * n], std::numeric_limits<float>::infinity());
        EXPECT_EQ(x[(n - 1) + n * n], b);
    }
}

class InvmatDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(InvmatDeathTest, ColumnCountBelowTheOrderIsASubscriptError) {
    std::vector<float> a = {3.0f, 1.0f, 1.0f, 3.0f};
    std::vector<std::int32_t> iperm(2);
    EXPECT_DEATH(INVMAT(a.data(), 2, 1, 2, iperm.data()), "");
}

TEST_F(InvmatDeathTest, LeadingDimensionBelowTheOrderIsASubscriptError) {
    std::vector<float> a = {3.0f, 1.0f, 1.0f, 3.0f};
    std::vector<std::int32_t> iperm(2);
    EXPECT_DEATH(INVMAT(a.data(), 2, 2, 1, iperm.data()), "");
}

}  // namespace
