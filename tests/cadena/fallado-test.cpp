// Short-circuited insulators against the same string with a capacitance much larger
// across each failed insulator (a short circuit in the limit), and the checks of the list.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cadena/analisis.h"
#include "cadena/fallado.h"

namespace {

using cadena::Caso;

// Gives C(k) = 30 + 2k pF, so nine insulators run from 32 to 50 pF and no two are alike. Without
// leakage G stays empty, which selects the real solve; with it, odd insulators conduct 2e-9 S and
// even ones nothing.
Caso graduada(int n, bool con_fuga) {
    Caso c;
    for (int k = 1; k <= n; ++k) {
        c.C.push_back((30.0 + 2.0 * k) * 1e-12);
        if (con_fuga) c.G.push_back(k % 2 ? 2e-9 : 0.0);
    }
    for (int k = 1; k < n; ++k) {
        c.CT.push_back(3e-12 + 0.1e-12 * k);
        // Couples just the two inner joints nearest the line to the conductor, joints 7 and 8 when
        // n = 9; for n = 2 the single inner joint gets it.
        c.CC.push_back(k > n - 3 ? 1e-12 : 0.0);
    }
    return c;
}

TEST(Fallado, IsTheLimitOfAVeryLargeCapacitanceAcrossTheFailedInsulator) {
    struct Fila {
        int n;
        std::vector<int> fallados;
        bool con_fuga;
    };
    // The lists cover an inner failure, each end, both ends together, neighbours in a row, and
    // strings where a single insulator is left to hold the whole voltage.
    const Fila filas[] = {{9, {3}, false}, {9, {1}, false},    {9, {9}, false},     {9, {1, 9}, true},
                          {12, {4, 5, 11}, false}, {12, {2, 7}, true}, {2, {2}, false}, {3, {1, 2}, true}};
    for (const Fila& f : filas) {
        const Caso c = graduada(f.n, f.con_fuga);
        Caso limite = c;
        // The complex solve has no such guard against the spread as the real one: a smaller
        // factor keeps its rounding below the distance to the limit.
        const double factor = f.con_fuga ? 1e8 : 1e12, tolerancia = f.con_fuga ? 1e-6 : 1e-10;
        for (int k : f.fallados) limite.C[k - 1] *= factor;
        const auto s = cadena::resolver_con_fallados(c, f.fallados);
        const auto ref = cadena::resolver(limite);
        ASSERT_EQ(s.tension.size(), std::size_t(f.n));
        ASSERT_EQ(s.potencial.size(), std::size_t(f.n + 1));
        for (int k = 0; k <= f.n; ++k) EXPECT_NEAR(s.potencial[k], ref.potencial[k], tolerancia) << f.n << " joint " << k;
        for (int k = 1; k <= f.n; ++k) {
            const bool fallado = std::find(f.fallados.begin(), f.fallados.end(), k) != f.fallados.end();
            if (fallado) {
                // Compared exactly, since a failed insulator must report no voltage at all, while
                // the limit string still has a tiny one across it.
                EXPECT_EQ(s.tension[k - 1], 0.0);
            } else {
                EXPECT_NEAR(s.tension[k - 1], ref.tension[k - 1], tolerancia) << f.n << " insulator " << k;
            }
            // A failed insulator has no voltage and so no meaningful phase to compare. The others
            // get a wider margin, 1e-3 degrees, because a small error in a small voltage turns its
            // angle much further.
            if (f.con_fuga && !fallado) {
                EXPECT_NEAR(s.fase[k - 1], ref.fase[k - 1], 1e3 * tolerancia);
            }
        }
        // The zeros of the failed insulators would win any search for the least voltage, so the
        // list has to reach analizar. Efficiency still divides by the full n: nine insulators with
        // a worst share of 0.2 give 1 / 1.8, about 0.56.
        const auto a = cadena::analizar(s, f.fallados);
        EXPECT_EQ(std::find(f.fallados.begin(), f.fallados.end(), a.menos_solicitado.aislador), f.fallados.end());
        EXPECT_GT(a.menos_solicitado.tension_pu, 0.0);
        EXPECT_DOUBLE_EQ(a.eficiencia, 1.0 / (f.n * a.mas_solicitado.tension_pu));
    }
}

TEST(Fallado, ThoseLeftTakeMore) {
    const Caso c = graduada(9, false);
    const auto sano = cadena::resolver(c), fallado = cadena::resolver_con_fallados(c, std::vector<int>{5});
    for (int k = 1; k <= 9; ++k) {
        if (k != 5) {
            EXPECT_GT(fallado.tension[k - 1], sano.tension[k - 1]) << k;
        }
    }
}

TEST(Fallado, RefusedLists) {
    struct Fila {
        int n;
        std::vector<int> fallados;
        std::string quien, texto;
    };
    // The number in brackets is the position in the list counted from 1, not the insulator: {2,
    // 10} blames fallados(2) for the value 10. When the list as a whole is refused there is no
    // position.
    const Fila filas[] = {
        {9, {0}, "fallados(1)", "el aislador 0 no existe: la cadena tiene los aisladores 1 a 9"},
        {9, {2, 10}, "fallados(2)", "el aislador 10 no existe: la cadena tiene los aisladores 1 a 9"},
        {9, {3, 3}, "fallados(2)", "el aislador 3 se da mas de una vez"},
        {2, {2, 1}, "fallados", "no pueden fallar todos los aisladores de la cadena"},
        {1, {1}, "fallados", "no pueden fallar todos los aisladores de la cadena"},
    };
    const auto de = [](int n) {
        cadena::Caso c;
        c.C.assign(static_cast<std::size_t>(n), 1.0);
        c.CT.assign(static_cast<std::size_t>(n - 1), 0.1);
        c.CC.assign(static_cast<std::size_t>(n - 1), 0.0);
        return c;
    };
    for (const Fila& f : filas) {
        const auto d = cadena::comprobar_fallados(de(f.n), f.fallados);
        ASSERT_TRUE(d) << f.texto;
        EXPECT_EQ(cadena::quien(*d), f.quien);
        EXPECT_EQ(d->texto, f.texto);
    }
    EXPECT_EQ(cadena::comprobar_fallados(de(9), std::vector<int>{1, 9}), std::nullopt);
}

}  // namespace
