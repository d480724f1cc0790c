// The search for a length against the closed form of a uniform string, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "cadena/aisladores-para.h"
#include "support/forma-cerrada.h"

namespace {

cadena::Caso uniforme(double m, std::optional<double> kv) {
    cadena::Caso c;
    c.unidad = cadena::Unidad::pu;
    c.C.assign(2, 1.0);
    c.m = m;
    c.CT.assign(1, m);
    c.CC.assign(1, 0.0);
    c.tension_kv = kv;
    return c;
}

// The top insulator is the most stressed of a uniform earth-only string.
double peor_kv(int n, double m, double kv) { return (1.0 - referencia::potencial_uniforme(n, m, n - 1)) * kv; }

// No length keeps within a limit below what the top insulator tends to: the best reached is the
// lowest voltage of every length, at the first length that comes within 1e-12 of it.
TEST(AisladoresPara, WhenNoneSufficesTheBestReached) {
    const double m = 0.1, kv = 127.0;
    double minimo = peor_kv(1, m, kv);
    for (int n = 2; n <= cadena::aisladores_para_max; ++n) minimo = std::min(minimo, peor_kv(n, m, kv));
    const auto a = cadena::aisladores_para(uniforme(m, kv), 30.0);
    EXPECT_EQ(a.aisladores, std::nullopt);
    EXPECT_NEAR(a.kv_mejor, minimo, 1e-9 * minimo);
    EXPECT_NEAR(peor_kv(a.mejor, m, kv), minimo, 1e-9 * minimo);
    EXPECT_GT(peor_kv(a.mejor - 1, m, kv), peor_kv(a.mejor, m, kv) * (1 + 0.5e-12));
    EXPECT_LT(a.mejor, cadena::aisladores_para_max);  // the voltage stops falling long before

    char esperado[160];
    std::snprintf(esperado, sizeof esperado,
                  "ninguna cadena de hasta 1000 aisladores deja al mas solicitado en 30 kV o menos: lo menos "
                  "que se alcanza es %.3f kV, con %d aisladores",
                  minimo, a.mejor);
    const auto d = cadena::comprobar_aisladores_para(uniforme(m, kv), 30.0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->clave, "kv");
    EXPECT_EQ(d->texto, esperado);
}

TEST(AisladoresPara, Refusals) {
    cadena::Caso graduada = uniforme(0.1, 127.0);
    graduada.C[1] = 1.5;
    struct Fila {
        cadena::Caso caso;
        double kv;
        std::string clave, texto;
    };
    const Fila filas[] = {
        {uniforme(0.1, std::nullopt), 20.0, "tension_kv", "necesita la tension de la linea"},
        {graduada, 20.0, "C", "necesita un unico valor de C, CT, CC y G para toda la cadena"},
        {uniforme(0.1, 127.0), -1.0, "kv", "el limite debe ser una tension mayor que 0 en kV, no -1"},
        {uniforme(0.1, 127.0), std::nan(""), "kv", "el limite debe ser una tension mayor que 0 en kV, no nan"},
    };
    for (const Fila& f : filas) {
        const auto d = cadena::comprobar_aisladores_para(f.caso, f.kv);
        ASSERT_TRUE(d) << f.texto;
        EXPECT_EQ(d->clave, f.clave);
        EXPECT_EQ(d->texto, f.texto);
    }
    EXPECT_EQ(cadena::comprobar_aisladores_para(uniforme(0.1, 127.0), 40.0), std::nullopt);
}

// A case without n (values given once, no arrays) makes the strings that the same values given
// along a string of three make, leakage included, and so finds the same length.
TEST(AisladoresPara, ACaseWithoutNIsTheStringOfItsValuesGivenOnce) {
    cadena::Caso sin_n;
    sin_n.unidad = cadena::Unidad::pF;
    sin_n.unicos.C = 30e-12;
    sin_n.unicos.CT = 3e-12;
    sin_n.unicos.CC = 0.5e-12;
    sin_n.unicos.G = 1e-8;
    sin_n.frecuencia_hz = 60.0;
    sin_n.tension_kv = 100.0;
    ASSERT_TRUE(sin_n.sin_aisladores());
    cadena::Caso tres = sin_n;
    tres.unicos = {};
    tres.C.assign(3, 30e-12);
    tres.CT.assign(2, 3e-12);
    tres.CC.assign(2, 0.5e-12);
    tres.G.assign(3, 1e-8);
    ASSERT_FALSE(cadena::comprobar(sin_n));
    const cadena::Caso cinco = cadena::con_aisladores(sin_n, 5);
    const cadena::Caso esperado = cadena::con_aisladores(tres, 5);
    EXPECT_EQ(cinco.C, esperado.C);
    EXPECT_EQ(cinco.CT, esperado.CT);
    EXPECT_EQ(cinco.CC, esperado.CC);
    EXPECT_EQ(cinco.G, esperado.G);
    EXPECT_EQ(cinco.G.size(), 5u);
    const auto a = cadena::aisladores_para(sin_n, 25.0), b = cadena::aisladores_para(tres, 25.0);
    ASSERT_TRUE(a.aisladores);
    EXPECT_EQ(a.aisladores, b.aisladores);
    EXPECT_EQ(a.kv_mejor, b.kv_mejor);
}

}  // namespace
