// Tests of the insulator-string network model: the rows that the node records
// assemble, the closing term, the solve on the driver's variables, and the physics of the
// solution (even division, the three-insulator examples, the exchange-and-reverse symmetry, the
// scaling invariance and the closed form of a string with earth capacitances only).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "driver/network.h"

namespace {

using driver::NMAX_DIM;
using driver::Run;

constexpr double eps = std::numeric_limits<float>::epsilon();

float& A(Run& r, int row, int column) { return r.A[(row - 1) + NMAX_DIM * (column - 1)]; }

// A run's variables as the driver holds them (static, zero-initialised), with NMAX set as by
// the first step of the run, and the node loop, the closing term and, if asked, the solve.
std::unique_ptr<Run> network(float ca, const std::vector<float>& ct, const std::vector<float>& cc,
                             bool solved = true) {
    auto r = std::make_unique<Run>();
    r->NMAX = 24;
    r->CA = ca;
    r->NN = static_cast<std::int32_t>(ct.size());
    for (r->I = 1; r->I <= r->NN; ++r->I) {
        r->CT[r->I - 1] = ct[r->I - 1];
        r->CC[r->I - 1] = cc[r->I - 1];
        driver::assemble_row(*r);
    }
    driver::add_closing_term(*r);
    if (solved) driver::solve(*r);
    return r;
}

std::vector<float> solution(const Run& r) { return {r.X, r.X + r.NN}; }

// The accuracy that single precision allows for these equations, in per unit: the condition
// number of the nodal matrix grows as the square of the number of insulators (about
// 0.4 (NN + 1)^2 without stray capacitances), so a few units of single precision plus
// (NN + 1)^2 / 4 of them. The errors met stay below a tenth of it (13 units at NN = 24).
double tolerance(int nn) { return (2.0 + (nn + 1) * (nn + 1) / 4.0) * eps; }

std::string trace(const std::string& name, int nn) {
    return "case [" + name + "] NN [" + std::to_string(nn) + "]";
}

TEST(Network, ThreeInsulatorsEarthOnlyAssembleTheDocumentedRows) {
    auto r = network(1.0f, {1.0f, 1.0f}, {0.0f, 0.0f}, false);
    EXPECT_EQ(A(*r, 1, 1), 3.0f);
    EXPECT_EQ(A(*r, 1, 2), -1.0f);
    EXPECT_EQ(A(*r, 2, 1), -1.0f);
    EXPECT_EQ(A(*r, 2, 2), 3.0f);
    EXPECT_EQ(r->B[0], 0.0f);
    EXPECT_EQ(r->B[1], 1.0f);
    // Only those elements are written: the rest of A and B stays zero.
    int written = 0;
    for (float v : r->A) written += v != 0.0f;
    EXPECT_EQ(written, 4);
    for (int i = 2; i < NMAX_DIM; ++i) EXPECT_EQ(r->B[i], 0.0f);
}

TEST(Network, OneInnerNodeGetsOnlyItsDiagonal) {
    auto r = network(2.0f, {0.5f}, {0.25f}, false);
    EXPECT_EQ(A(*r, 1, 1), 4.75f);
    int written = 0;
    for (float v : r->A) written += v != 0.0f;
    EXPECT_EQ(written, 1);
    EXPECT_EQ(r->B[0], 2.25f);  // CC(1), then CA added by the closing term
}

TEST(Network, AssembledRowsOfALongStringAreTridiagonal) {
    std::vector<float> ct(24), cc(24);
    for (int i = 0; i < 24; ++i) {
        ct[i] = 0.1f * (i + 1);
        cc[i] = 0.05f * (24 - i);
    }
    auto r = network(1.5f, ct, cc, false);
    for (int row = 1; row <= 24; ++row) {
        for (int col = 1; col <= 24; ++col) {
            SCOPED_TRACE("A(" + std::to_string(row) + ", " + std::to_string(col) + ")");
            float expected = 0.0f;
            if (row == col)
                expected = static_cast<float>(static_cast<long double>(ct[row - 1]) + cc[row - 1] +
                                              1.5L * 2.0L);
            else if (std::abs(row - col) == 1)
                expected = -1.5f;
            EXPECT_EQ(A(*r, row, col), expected);
        }
        EXPECT_EQ(r->B[row - 1], row == 24 ? cc[23] + 1.5f : cc[row - 1]);
    }
}

// The diagonal CT(I) + CC(I) + CA x 2.0 is summed in extended precision and rounded once: with
// CT = 1, CC = 2^-24 and CA = 2^-25, the exact sum 1 + 2^-23 is a float, whereas rounding
// CT + CC to single precision first (a tie, to even: 1) would give 1 + 2^-24, again 1.
TEST(Network, DiagonalIsSummedInExtendedPrecisionAndRoundedOnce) {
    const float cc = std::ldexp(1.0f, -24), ca = std::ldexp(1.0f, -25);
    volatile float rounded_first = 1.0f + cc;
    ASSERT_EQ(rounded_first + 2.0f * ca, 1.0f);
    auto r = network(ca, {1.0f}, {cc}, false);
    EXPECT_EQ(A(*r, 1, 1), 1.0f + std::ldexp(1.0f, -23));
}

TEST(Network, EvenDivisionWithoutStrayCapacitances) {
    for (float ca : {1.0f, 0.37f, 250.0f}) {
        for (int nn : {1, 2, 3, 4, 9, 16, 23, 24}) {
            SCOPED_TRACE(trace("CA " + std::to_string(ca), nn));
            auto r = network(ca, std::vector<float>(nn, 0.0f), std::vector<float>(nn, 0.0f));
            ASSERT_TRUE(driver::solution_is_finite(*r));
            for (int i = 1; i <= nn; ++i)
                EXPECT_NEAR(r->X[i - 1], static_cast<double>(i) / (nn + 1), tolerance(nn))
                    << "X(" << i << ")";
        }
    }
    // N = 2, CA = 1: A = (2), B = (1), X(1) = 0.5 exactly.
    auto r = network(1.0f, {0.0f}, {0.0f});
    EXPECT_EQ(r->X[0], 0.5f);
}

TEST(Network, ThreeInsulatorExamples) {
    struct Example {
        std::string name;
        std::vector<float> ct, cc, x;
    };
    const Example examples[] = {
        {"earth capacitances", {1, 1}, {0, 0}, {0.125f, 0.375f}},
        {"conductor capacitances", {0, 0}, {1, 1}, {0.625f, 0.875f}},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE("example [" + e.name + "]");
        auto r = network(1.0f, e.ct, e.cc);
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(r->X[i], e.x[i], 2 * eps) << "X(" << i + 1 << ") [" << r->X[i] << "]";
    }
}

TEST(Network, ExchangingCtAndCcAndReversingTheNodesMirrorsThePotentials) {
    for (int nn : {1, 2, 5, 13, 24}) {
        SCOPED_TRACE(trace("random stray capacitances", nn));
        std::vector<float> ct(nn), cc(nn);
        for (int i = 0; i < nn; ++i) {
            ct[i] = 0.02f * static_cast<float>((i * 7 + 3) % 11);
            cc[i] = 0.01f * static_cast<float>((i * 5 + 1) % 13);
        }
        const std::vector<float> ct_mirror(cc.rbegin(), cc.rend());
        const std::vector<float> cc_mirror(ct.rbegin(), ct.rend());
        const auto x = solution(*network(0.8f, ct, cc));
        const auto y = solution(*network(0.8f, ct_mirror, cc_mirror));
        for (int i = 1; i <= nn; ++i)
            EXPECT_NEAR(y[i - 1], 1.0 - x[nn - i], tolerance(nn)) << "X(" << i << ")";
    }
}

TEST(Network, ScalingEveryCapacitanceLeavesThePotentials) {
    const int nn = 12;
    std::vector<float> ct(nn), cc(nn);
    for (int i = 0; i < nn; ++i) {
        ct[i] = 0.03f * (i % 4 + 1);
        cc[i] = 0.02f * ((i * 3) % 5);
    }
    const auto x = solution(*network(1.0f, ct, cc));
    auto scaled = [&](float f) {
        std::vector<float> sct(nn), scc(nn);
        for (int i = 0; i < nn; ++i) {
            sct[i] = ct[i] * f;
            scc[i] = cc[i] * f;
        }
        return solution(*network(f, sct, scc));
    };
    // A power of two scales every operation exactly: the same bits.
    for (float f : {0.25f, 8.0f, 1024.0f}) EXPECT_EQ(scaled(f), x) << "factor [" << f << "]";
    // Any other factor: apart from the last digits of single precision.
    for (float f : {0.001f, 3.7f, 1.0e6f}) {
        const auto y = scaled(f);
        for (int i = 0; i < nn; ++i)
            EXPECT_NEAR(y[i], x[i], tolerance(nn)) << "factor [" << f << "] X(" << i + 1 << ")";
    }
}

// A string with earth capacitances only: X(I+1) + X(I-1) = (2 + CT/CA) X(I), X(0) = 0,
// X(NN+1) = 1, whose solution is X(I) = sinh(I a) / sinh((NN+1) a) with cosh a = 1 + CT/(2 CA).
TEST(Network, EarthOnlyStringFollowsTheClosedForm) {
    for (float ratio : {0.001f, 0.05f, 0.3f, 1.0f, 4.0f}) {
        for (int nn : {1, 2, 4, 9, 17, 24}) {
            SCOPED_TRACE(trace("CT/CA " + std::to_string(ratio), nn));
            const float ca = 1.7f;
            const float ct = ratio * ca;
            auto r = network(ca, std::vector<float>(nn, ct), std::vector<float>(nn, 0.0f));
            const long double a = std::acosh(1.0L + static_cast<long double>(ct) / (2.0L * ca));
            for (int i = 1; i <= nn; ++i) {
                const long double exact = std::sinh(i * a) / std::sinh((nn + 1) * a);
                EXPECT_NEAR(r->X[i - 1], static_cast<double>(exact), tolerance(nn))
                    << "X(" << i << ") [" << r->X[i - 1] << "]";
            }
        }
    }
}

// With smaller NN the rest of A stays zero and is not read by the solve: poisoning it changes
// nothing. With NN = 24 the full array is used.
TEST(Network, SolveReadsOnlyTheLeadingBlock) {
    for (int nn : {1, 7, 23, 24}) {
        SCOPED_TRACE(trace("poisoned outside the block", nn));
        std::vector<float> ct(nn, 0.1f), cc(nn, 0.05f);
        const auto clean = solution(*network(1.0f, ct, cc));
        auto r = network(1.0f, ct, cc, false);
        for (int row = 1; row <= NMAX_DIM; ++row)
            for (int col = 1; col <= NMAX_DIM; ++col)
                if (row > nn || col > nn) A(*r, row, col) = std::numeric_limits<float>::quiet_NaN();
        for (int i = nn; i < NMAX_DIM; ++i) r->B[i] = std::numeric_limits<float>::quiet_NaN();
        driver::solve(*r);
        EXPECT_EQ(solution(*r), clean);
        EXPECT_TRUE(driver::solution_is_finite(*r));
        EXPECT_EQ(r->NCOLB, 1);
        EXPECT_EQ(r->IMODE, 0);
        for (int i = nn; i < NMAX_DIM; ++i) EXPECT_EQ(r->X[i], 0.0f) << "X(" << i + 1 << ")";
    }
}

TEST(NetworkDeathTest, SingularEquationsEndTheRunWithAReport) {
    // CA = 1, CT(1) = -2: A(1,1) = 0, and INVMAT divides by zero.
    EXPECT_EXIT(network(1.0f, {-2.0f}, {0.0f}), ::testing::ExitedWithCode(1),
                "PLOVEK\\(76\\) : run-time error F6700: SOLVE\\(INVMAT\\)");
    // Two nodes whose 2 x 2 block is singular: diagonal 1, off-diagonal -1.
    EXPECT_EXIT(network(1.0f, {-1.0f, -1.0f}, {0.0f, 0.0f}), ::testing::ExitedWithCode(1),
                "F6700: SOLVE\\(INVMAT\\)");
    // A diagonal that overflows single precision while the rows are assembled.
    EXPECT_EXIT(network(1.0f, {3e38f}, {3e38f}), ::testing::ExitedWithCode(1),
                "F6701: SOLVE\\(INVMAT\\)");
    auto t = network(1.0f, {1.0f, 1.0f}, {0.0f, 0.0f});
    EXPECT_TRUE(driver::solution_is_finite(*t));
}

TEST(RunVariables, StartAsTheDataModelSays) {
    static driver::Run run;  // static, as the driver holds it
    EXPECT_EQ(run.NMAX, 0);
    EXPECT_EQ(run.IUIN, 5);
    EXPECT_EQ(run.IUOUT, 6);
    EXPECT_EQ(run.IUOUT2, 0);
    EXPECT_EQ(run.IREP, 0);
    EXPECT_EQ(run.TITLE[0].view(), "PLOVEK" + std::string(30, ' '));
    EXPECT_EQ(run.TITLE[1].view(), std::string(36, ' '));
    EXPECT_EQ(run.CA, 0.0f);
    EXPECT_EQ(run.NN, 0);
    for (float v : run.A) EXPECT_EQ(v, 0.0f);
    for (std::int32_t v : run.IPIV) EXPECT_EQ(v, 0);
    EXPECT_EQ(sizeof run.A / sizeof run.A[0], 24u * 24u);
}

}  // namespace
