// The solve of strings with leakage against a dense complex elimination written here from the
// current balance of every joint, and against the real solve when there is no leakage.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "cadena/fuga.h"
#include "cadena/resolver.h"

namespace {

using cadena::Caso;
using Complejo = std::complex<double>;

// The joint potentials from the full nodal matrix in admittances (siemens), by Gauss-Jordan
// elimination with the largest pivot of each column.
std::vector<Complejo> potenciales_densos(const Caso& c) {
    const std::size_t n = c.C.size(), m = n - 1;
    const double w = 2.0 * std::numbers::pi * c.frecuencia_hz;
    const auto Y = [&](std::size_t k) { return Complejo(c.G[k - 1], w * c.C[k - 1]); };
    std::vector<std::vector<Complejo>> A(m, std::vector<Complejo>(m + 1, 0.0));
    for (std::size_t j = 1; j <= m; ++j) {
        auto& fila = A[j - 1];
        const Complejo tierra(0.0, w * c.CT[j - 1]), conductor(0.0, w * c.CC[j - 1]);
        fila[j - 1] = Y(j) + Y(j + 1) + tierra + conductor;
        if (j > 1) fila[j - 2] = -Y(j);
        if (j < m) fila[j] = -Y(j + 1);
        fila[m] = conductor + (j == m ? Y(n) : 0.0);
    }
    for (std::size_t p = 0; p < m; ++p) {
        std::size_t mejor = p;
        for (std::size_t i = p + 1; i < m; ++i) {
            if (std::abs(A[i][p]) > std::abs(A[mejor][p])) mejor = i;
        }
        std::swap(A[p], A[mejor]);
        for (std::size_t i = 0; i < m; ++i) {
            if (i == p) continue;
            const Complejo f = A[i][p] / A[p][p];
            for (std::size_t col = p; col <= m; ++col) A[i][col] -= f * A[p][col];
        }
    }
    std::vector<Complejo> V(n + 1, 0.0);
    V[n] = 1.0;
    for (std::size_t j = 1; j <= m; ++j) V[j] = A[j - 1][m] / A[j - 1][j - 1];
    return V;
}

Caso al_azar(std::mt19937_64& azar, int n, double G_max) {
    std::uniform_real_distribution<double> C(5e-12, 60e-12), CT(0.0, 8e-12), G(0.0, G_max);
    Caso c;
    for (int k = 0; k < n; ++k) c.C.push_back(C(azar)), c.G.push_back(G(azar));
    for (int k = 0; k + 1 < n; ++k) c.CT.push_back(CT(azar)), c.CC.push_back(k % 3 == 0 ? CT(azar) : 0.0);
    return c;
}

TEST(Fuga, AgreesWithTheDenseComplexElimination) {
    std::mt19937_64 azar(7);
    // From light leakage to a conductance a thousand times the admittance of the capacitance.
    for (double G_max : {1e-9, 1e-6, 1e-4, 1e-2}) {
        for (int n : {2, 3, 9, 40}) {
            const Caso c = al_azar(azar, n, G_max);
            const auto V = cadena::potenciales_con_fuga(c);
            const auto ref = potenciales_densos(c);
            for (int k = 0; k <= n; ++k) {
                EXPECT_LT(std::abs(V[k] - ref[k]), 1e-12) << "G " << G_max << " n " << n << " joint " << k;
            }
            const auto s = cadena::resolver(c);
            ASSERT_EQ(s.fase.size(), std::size_t(n));
            for (int k = 1; k <= n; ++k) {
                const Complejo v = ref[k] - ref[k - 1];
                EXPECT_NEAR(s.tension[k - 1], std::abs(v), 1e-12);
                EXPECT_NEAR(s.fase[k - 1], std::arg(v) * 180.0 / std::numbers::pi, 1e-9);
                EXPECT_TRUE(s.fase[k - 1] > -180.0 && s.fase[k - 1] <= 180.0);
                EXPECT_NEAR(s.potencial[k], std::abs(ref[k]), 1e-12);
            }
        }
    }
}

// In phase with the conductor, or in opposition where a capacitance to the conductor lifts the
// lower joint of an insulator above its upper one.
TEST(Fuga, WithoutConductanceItIsTheRealSolveInPhaseOrInOpposition) {
    std::mt19937_64 azar(3);
    for (int n : {1, 2, 25, 1000}) {
        Caso c = al_azar(azar, n, 0.0);
        const auto con = cadena::resolver(c);
        c.G.clear();
        const auto sin = cadena::resolver(c);
        ASSERT_EQ(con.tension.size(), sin.tension.size());
        for (std::size_t k = 0; k < sin.tension.size(); ++k) {
            EXPECT_NEAR(con.tension[k], sin.tension[k], 1e-14) << n << " " << k;
            EXPECT_EQ(con.fase[k], sin.potencial[k + 1] >= sin.potencial[k] ? 0.0 : 180.0) << n << " " << k;
        }
        EXPECT_TRUE(sin.fase.empty());
    }
}

// A purely resistive string (C negligible beside G) shares the voltage as resistors in series:
// equal G, equal shares, in phase with the conductor.
TEST(Fuga, EqualConductancesShareEquallyInPhase) {
    Caso c;
    c.C.assign(6, 1e-18);
    c.G.assign(6, 1.0);
    c.CT.assign(5, 1e-18);
    c.CC.assign(5, 0.0);
    const auto s = cadena::resolver(c);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(s.tension[k], 1.0 / 6.0, 1e-12);
        EXPECT_NEAR(s.fase[k], 0.0, 1e-6);
    }
}

// A system whose diagonal is small beside the entry below it needs the row interchanges.
TEST(Fuga, TheTridiagonalSolvePivots) {
    const std::vector<Complejo> dl0{{3, 1}, {-2, 0}, {5, -4}}, d0{{1e-14, 0}, {0.5, 0.5}, {1e-15, 1e-15}, {2, 0}},
        du0{{1, 0}, {4, -1}, {0, 3}}, x{{1, 2}, {-1, 0.5}, {3, -3}, {0.25, 1}};
    std::vector<Complejo> b(4);
    for (std::size_t i = 0; i < 4; ++i) {
        b[i] = d0[i] * x[i];
        if (i > 0) b[i] += dl0[i - 1] * x[i - 1];
        if (i < 3) b[i] += du0[i] * x[i + 1];
    }
    auto dl = dl0, d = d0, du = du0;
    ASSERT_TRUE(cadena::resolver_tridiagonal(dl, d, du, b));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_LT(std::abs(b[i] - x[i]), 1e-13) << i;

    std::vector<Complejo> sdl{{0, 0}}, sd{{0, 0}, {1, 0}}, sdu{{0, 0}}, sb{{1, 0}, {1, 0}};
    EXPECT_FALSE(cadena::resolver_tridiagonal(sdl, sd, sdu, sb));
}

}  // namespace
