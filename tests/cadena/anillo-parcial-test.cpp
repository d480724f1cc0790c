// The partial ring against a fine scan of the worst insulator voltage over X.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cadena/analisis.h"
#include "cadena/anillo-parcial.h"
#include "cadena/red.h"

namespace {

using cadena::Caso;

double peor(const Caso& c, int K, double X) {
    return cadena::analizar(cadena::resolver(cadena::con_anillo_parcial(c, K, X))).mas_solicitado.tension_pu;
}

Caso cadena_de(int n, double m, double CC) {
    Caso c;
    c.C.assign(n, 1.0);
    c.CT.assign(n - 1, m);
    c.CC.assign(n - 1, CC);
    c.unidad = cadena::Unidad::pu;
    return c;
}

TEST(AnilloParcial, FindsTheMinimumOfAFineScan) {
    struct Fila {
        Caso caso;
        int K;
    };
    Caso graduada = cadena_de(12, 0.08, 0.0);
    for (int k = 0; k < 12; ++k) graduada.C[k] = 1.0 + 0.05 * k;
    const Fila filas[] = {{cadena_de(9, 0.1, 0.0), 1}, {cadena_de(9, 0.1, 0.0), 3}, {cadena_de(9, 0.1, 0.0), 8},
                          {cadena_de(20, 0.05, 0.002), 5}, {graduada, 4}, {cadena_de(3, 0.2, 0.0), 2}};
    for (const Fila& f : filas) {
        const auto a = cadena::disenar_anillo_parcial(f.caso, f.K);
        EXPECT_DOUBLE_EQ(a.peor, peor(f.caso, f.K, a.X));
        // The scan: 20,000 steps over twice the X found, and no step beats it beyond rounding.
        const double tope = std::max(2.0 * a.X, 1.0);
        double mejor = peor(f.caso, f.K, 0.0), X_mejor = 0.0;
        for (int i = 1; i <= 20000; ++i) {
            const double X = tope * i / 20000, v = peor(f.caso, f.K, X);
            if (v < mejor) mejor = v, X_mejor = X;
        }
        EXPECT_LE(a.peor, mejor + 1e-12) << "K " << f.K;
        EXPECT_NEAR(a.X, X_mejor, tope / 20000 + 1e-12) << "K " << f.K;
        EXPECT_LT(a.peor, peor(f.caso, f.K, 0.0)) << "K " << f.K;
    }
}

TEST(AnilloParcial, AStringWithoutEarthCapacitanceNeedsNoRing) {
    const auto a = cadena::disenar_anillo_parcial(cadena_de(6, 0.0, 0.0), 2);
    EXPECT_LE(a.X, 1e-6);
    EXPECT_NEAR(a.peor, 1.0 / 6.0, 1e-12);
}

// With capacitance to the conductor and none to earth the most stressed insulator is the one at
// earth, and a ring near the conductor only adds to it: no X helps, and X is 0, not a rounding
// crumb of the search.
TEST(AnilloParcial, ARingThatCannotHelpIsZero) {
    for (const int K : {1, 3, 8}) {
        const Caso c = cadena_de(9, 0.0, 0.05);
        const auto a = cadena::disenar_anillo_parcial(c, K);
        EXPECT_EQ(a.X, 0.0) << K;
        EXPECT_EQ(a.peor, peor(c, K, 0.0)) << K;
        EXPECT_GT(peor(c, K, 1e-6), a.peor) << K;
    }
}

// A network with couplings beyond neighbours keeps its factorisation from trial to trial: the
// worst voltage of the X found is that of the network solved whole with X added, and a fine scan
// of whole solves finds none lower, with leakage too.
TEST(AnilloParcial, ANetworkFindsTheMinimumOfItsWholeSolves) {
    const auto red = [](int n, double escala, double G) {
        std::vector<cadena::Acoplamiento> a;
        for (int k = 1; k <= n; ++k) a.push_back({k - 1, k, escala * (1.0 + 0.03 * (k % 4))});
        for (int k = 2; k < n; ++k) a.push_back({0, k, escala * 0.15});
        for (int k = 1; k < n - 1; ++k) a.push_back({k, n, escala * 0.002 * k});
        for (int k = 1; k + 2 < n; ++k) a.push_back({k, k + 2, escala * 0.02});
        Caso c;
        c.unidad = G > 0.0 ? cadena::Unidad::pF : cadena::Unidad::pu;
        c = cadena::con_red(c, n, a);
        if (G > 0.0) c.G.assign(static_cast<std::size_t>(n), G);
        return c;
    };
    struct Fila {
        Caso caso;
        int K;
    };
    const Fila filas[] = {{red(13, 1.0, 0.0), 1}, {red(13, 1.0, 0.0), 3}, {red(13, 1.0, 0.0), 12},
                          {red(9, 30e-12, 3e-9), 2}, {red(9, 30e-12, 3e-9), 5}};
    for (const Fila& f : filas) {
        const auto a = cadena::disenar_anillo_parcial(f.caso, f.K);
        EXPECT_NEAR(a.peor, peor(f.caso, f.K, a.X), 1e-14) << "K " << f.K;
        const double tope = std::max(2.0 * a.X, 4.0 * f.caso.C[0]);
        for (int i = 0; i <= 4000; ++i) EXPECT_GE(peor(f.caso, f.K, tope * i / 4000), a.peor - 1e-12) << "K " << f.K;
        EXPECT_LT(a.peor, peor(f.caso, f.K, 0.0)) << "K " << f.K;
    }
}

TEST(AnilloParcial, RefusedK) {
    struct Fila {
        int n, K;
        std::string texto;
    };
    const Fila filas[] = {
        {9, 0, "K debe estar entre 1 y 8 (los nudos interiores), no 0"},
        {9, 9, "K debe estar entre 1 y 8 (los nudos interiores), no 9"},
        {1, 1, "una cadena de un aislador no tiene nudos interiores para el anillo"},
    };
    for (const Fila& f : filas) {
        Caso c = cadena_de(std::max(f.n, 2), 0.1, 0.0);
        if (f.n == 1) c.C.resize(1), c.CT.clear(), c.CC.clear();
        const auto d = cadena::comprobar_anillo_parcial(c, f.K);
        ASSERT_TRUE(d) << f.texto;
        EXPECT_EQ(d->clave, "K");
        EXPECT_EQ(d->texto, f.texto);
    }
    EXPECT_EQ(cadena::comprobar_anillo_parcial(cadena_de(9, 0.1, 0.0), 8), std::nullopt);
}

}  // namespace
