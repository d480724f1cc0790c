// The solve of a string against references that share none of its code: an exact rational
// elimination of small graded strings, the closed form of uniform strings, and the residual
// of the nodal equations for strings of widely spread capacitances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "support/forma-cerrada.h"
#include "cadena/resolver.h"

namespace {

using cadena::Caso;

// An exact fraction of 64-bit integers, reduced after every operation (the products are taken
// in 128 bits).
struct Fraccion {
    std::int64_t num = 0, den = 1;

    static Fraccion de(__int128 n, __int128 d) {
        if (d < 0) n = -n, d = -d;
        __int128 a = n < 0 ? -n : n, b = d;
        while (b != 0) a = std::exchange(b, a % b);
        Fraccion f;
        f.num = static_cast<std::int64_t>(n / a);
        f.den = static_cast<std::int64_t>(d / a);
        EXPECT_EQ(static_cast<__int128>(f.num) * a, n) << "the fraction outgrew 64 bits";
        return f;
    }
    friend Fraccion operator+(Fraccion x, Fraccion y) {
        return de(__int128(x.num) * y.den + __int128(y.num) * x.den, __int128(x.den) * y.den);
    }
    friend Fraccion operator-(Fraccion x, Fraccion y) { return x + Fraccion{-y.num, y.den}; }
    friend Fraccion operator*(Fraccion x, Fraccion y) {
        return de(__int128(x.num) * y.num, __int128(x.den) * y.den);
    }
    friend Fraccion operator/(Fraccion x, Fraccion y) {
        return de(__int128(x.num) * y.den, __int128(x.den) * y.num);
    }
    double valor() const { return double(num) / double(den); }
};

// A string given in eighths of a unit, so that the doubles of the case hold the fractions
// exactly.
struct Octavos {
    std::vector<int> C, CT, CC;
};

Caso caso_de(const Octavos& o) {
    Caso c;
    c.unidad = cadena::Unidad::pu;
    for (int v : o.C) c.C.push_back(v / 8.0);
    for (int v : o.CT) c.CT.push_back(v / 8.0);
    for (int v : o.CC) c.CC.push_back(v / 8.0);
    return c;
}

// The joint potentials by Gaussian elimination of the full nodal matrix in fractions, written
// from the current balance at every inner joint.
std::vector<Fraccion> potenciales_exactos(const Octavos& o) {
    const std::size_t n = o.C.size(), m = n - 1;
    const auto f = [](int v) { return Fraccion::de(v, 8); };
    std::vector<std::vector<Fraccion>> A(m, std::vector<Fraccion>(m + 1));
    for (std::size_t j = 1; j <= m; ++j) {
        auto& fila = A[j - 1];
        // Current leaving joint j through C(j) down, C(j+1) up, CT(j) to earth, CC(j) to the
        // conductor at potential 1.
        fila[j - 1] = f(o.C[j - 1]) + f(o.C[j]) + f(o.CT[j - 1]) + f(o.CC[j - 1]);
        if (j > 1) fila[j - 2] = Fraccion{} - f(o.C[j - 1]);
        if (j < m) fila[j] = Fraccion{} - f(o.C[j]);
        fila[m] = f(o.CC[j - 1]) + (j == m ? f(o.C[j]) : Fraccion{});
    }
    for (std::size_t p = 0; p < m; ++p) {
        std::size_t fila = p;
        while (A[fila][p].num == 0) ++fila;
        std::swap(A[p], A[fila]);
        for (std::size_t i = 0; i < m; ++i) {
            if (i == p || A[i][p].num == 0) continue;
            const Fraccion w = A[i][p] / A[p][p];
            for (std::size_t c = p; c <= m; ++c) A[i][c] = A[i][c] - w * A[p][c];
        }
    }
    std::vector<Fraccion> V(n + 1);
    V[n] = Fraccion{1, 1};
    for (std::size_t j = 1; j <= m; ++j) V[j] = A[j - 1][m] / A[j - 1][j - 1];
    return V;
}

TEST(Resolver, SmallGradedStringsAgreeWithTheExactSolve) {
    const std::vector<Octavos> casos = {
        {{8}, {}, {}},
        {{8, 8}, {1}, {0}},
        {{8, 8, 8}, {1, 1}, {0, 0}},
        {{8, 12, 16, 20}, {1, 2, 1}, {0, 1, 3}},
        {{20, 16, 12, 8, 4}, {3, 1, 4, 1}, {5, 9, 2, 6}},
        {{1, 64, 1, 64, 1, 64}, {0, 0, 7, 0, 0}, {0, 0, 0, 0, 0}},
        {{8, 8, 8, 8, 8, 8}, {0, 0, 0, 0, 0}, {40, 0, 0, 0, 0}},
        {{8, 8, 8}, {8, 8}, {8, 8}},
        {{15, 15, 15, 15}, {15, 15, 15}, {15, 15, 15}},
    };
    for (const Octavos& o : casos) {
        const auto exactos = potenciales_exactos(o);
        // The potentials do not depend on the common scale: a power of two keeps the fractions
        // exact, up to a largest value in [2^1023, 2^1024), where CT + CC would overflow.
        const int mayor = std::ilogb(std::max({*std::max_element(o.C.begin(), o.C.end()),
                                                 o.CT.empty() ? 0 : *std::max_element(o.CT.begin(), o.CT.end()),
                                                 o.CC.empty() ? 0 : *std::max_element(o.CC.begin(), o.CC.end())}) / 8.0);
        for (const int exponente : {0, 1023 - mayor, -1000}) {
            Caso c = caso_de(o);
            for (auto* lista : {&c.C, &c.CT, &c.CC}) {
                for (double& v : *lista) v = std::ldexp(v, exponente);
            }
            SCOPED_TRACE(exponente);
            const auto s = cadena::resolver(c);
            ASSERT_EQ(s.potencial.size(), o.C.size() + 1);
            ASSERT_EQ(s.tension.size(), o.C.size());
            for (std::size_t k = 0; k < exactos.size(); ++k) {
                EXPECT_NEAR(s.potencial[k], exactos[k].valor(), 4e-16) << "n " << o.C.size() << " joint " << k;
            }
            for (std::size_t k = 1; k < exactos.size(); ++k) {
                EXPECT_NEAR(s.tension[k - 1], std::fabs((exactos[k] - exactos[k - 1]).valor()), 8e-16)
                    << "n " << o.C.size() << " insulator " << k;
            }
        }
    }
}

Caso uniforme(int n, double C, double m) {
    Caso c;
    c.C.assign(n, C);
    c.CT.assign(n - 1, m * C);
    c.CC.assign(n - 1, 0.0);
    c.m = m;
    return c;
}

TEST(Resolver, UniformEarthOnlyStringsFollowTheClosedForm) {
    struct Fila {
            int n;
            double m;
    };
    for (const Fila f : {Fila{2, 0.1}, Fila{9, 0.1}, Fila{40, 1e-3}, Fila{1000, 1e-9},
                             Fila{1000, 5.0}, Fila{100000, 1e-8}, Fila{100000, 0.02}}) {
            const auto s = cadena::resolver(uniforme(f.n, 15e-12, f.m));
            double peor = 0.0;
            for (int k = 0; k <= f.n; ++k) {
                const double x = referencia::potencial_uniforme(f.n, f.m, k);
                // Relative to the potential itself, with room for the rounding of the closed form's
                // exponentials over n a.
                peor = std::max(peor, std::fabs(s.potencial[k] - x) / std::max(x, 1e-300));
            }
            EXPECT_LT(peor, 1e-9) << "n " << f.n << " m " << f.m;
    }
}

TEST(Resolver, ClosedFormMeetsItsOwnRecurrence) {
    // sinh((k+1)a) + sinh((k-1)a) = 2 cosh a sinh(k a): the nodal equation of a uniform joint.
    const int n = 50;
    const double m = 0.07;
    for (int k = 1; k < n; ++k) {
            const double lado = referencia::potencial_uniforme(n, m, k + 1) + referencia::potencial_uniforme(n, m, k - 1);
            EXPECT_NEAR(lado, (2.0 + m) * referencia::potencial_uniforme(n, m, k), 1e-15) << k;
    }
    EXPECT_EQ(referencia::potencial_uniforme(n, m, 0), 0.0);
    EXPECT_DOUBLE_EQ(referencia::potencial_uniforme(n, m, n), 1.0);
}

// max |A V - b| / (|A| |V| n eps), the scale-free residual ratio of the nodal equations.
double razon_de_residuo(const Caso& c, const std::vector<double>& V) {
    const std::size_t n = c.C.size();
    double residuo = 0.0, norma_A = 0.0, norma_V = 0.0;
    for (std::size_t k = 1; k < n; ++k) {
            const double abajo = c.C[k - 1], arriba = c.C[k], y = c.CT[k - 1] + c.CC[k - 1];
            const double r = (abajo + arriba + y) * V[k] - abajo * V[k - 1] - arriba * V[k + 1] - c.CC[k - 1];
            residuo = std::max(residuo, std::fabs(r));
            norma_A = std::max(norma_A, 2.0 * (abajo + arriba) + y);
            norma_V = std::max(norma_V, std::fabs(V[k]));
    }
    return residuo / (norma_A * norma_V * double(n) * std::numeric_limits<double>::epsilon());
}

TEST(Resolver, WidelySpreadCapacitancesLeaveASmallResidual) {
    std::mt19937_64 azar(14);
    std::uniform_real_distribution<double> exponente(-12.0, 4.0);
    for (int prueba = 0; prueba < 20; ++prueba) {
            const int n = 2 + prueba * 97;
            Caso c;
            for (int k = 0; k < n; ++k) c.C.push_back(std::pow(10.0, exponente(azar)));
            for (int k = 0; k + 1 < n; ++k) {
                c.CT.push_back(prueba % 3 == 0 ? 0.0 : std::pow(10.0, exponente(azar)));
                c.CC.push_back(prueba % 2 == 0 ? 0.0 : std::pow(10.0, exponente(azar)));
            }
            const auto s = cadena::resolver(c);
            EXPECT_LT(razon_de_residuo(c, s.potencial), 1.0) << "n " << n;
            for (double v : s.potencial) EXPECT_TRUE(v >= 0.0 && v <= 1.0) << "n " << n;
    }
}

TEST(Resolver, TheScaleOfTheCapacitancesDoesNotMatter) {
    Caso c = uniforme(30, 1.0, 0.1);
    c.CC[27] = 0.5;
    const auto referencia = cadena::resolver(c);
    for (double escala : {1e-300, 1e-12, 1e300}) {
            Caso escalado = c;
            for (auto* lista : {&escalado.C, &escalado.CT, &escalado.CC}) {
                for (double& v : *lista) v *= escala;
            }
            const auto s = cadena::resolver(escalado);
            for (std::size_t k = 0; k < s.potencial.size(); ++k) {
                EXPECT_NEAR(s.potencial[k], referencia.potencial[k], 1e-14) << escala << " " << k;
            }
    }
}

}  // namespace
