// The fit to measured voltages: measurements made from a known string with a zero-value
// insulator, which the fit must recover.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cadena/ajuste.h"
#include "cadena/fallado.h"

namespace {

using cadena::Caso;

Caso uniforme(int n, double m, double CC) {
    Caso c;
    c.C.assign(n, 40e-12);
    c.m = m;
    c.CT.assign(n - 1, m * 40e-12);
    c.CC.assign(n - 1, CC);
    c.tension_kv = 127.0;
    return c;
}

// The measurements of a string of m = 0.08 (and CC) with insulator 4 short-circuited: it reads
// about 0 and the others read more than the healthy string would give them.
std::vector<double> medidas(const Caso& real, double ruido) {
    const auto s = cadena::resolver_con_fallados(real, std::vector<int>{4});
    std::vector<double> kv;
    for (std::size_t k = 0; k < s.tension.size(); ++k) {
        kv.push_back(s.tension[k] * *real.tension_kv * (1.0 + ruido * ((k % 3) - 1.0)));
    }
    kv[3] = 0.2;  // the probe's reading across a short circuit
    return kv;
}

TEST(Ajuste, RecoversMAndFindsTheZeroValueInsulator) {
    const Caso real = uniforme(12, 0.08, 0.0);
    Caso supuesto = uniforme(12, 0.3, 0.0);  // the case's own m plays no part
    const auto a = cadena::ajustar(supuesto, medidas(real, 0.0), 127.0, {});
    EXPECT_NEAR(a.m, 0.08, 1e-7);
    EXPECT_EQ(a.sospechosos, std::vector<int>{4});
    EXPECT_LT(a.residuo, 1e-6);  // kV
    EXPECT_FALSE(a.CC);

    // With 1 % noise the fit stays near, and the residual shows the noise.
    const auto ruidoso = cadena::ajustar(supuesto, medidas(real, 0.01), 127.0, {});
    EXPECT_NEAR(ruidoso.m, 0.08, 0.01);
    EXPECT_EQ(ruidoso.sospechosos, std::vector<int>{4});
    EXPECT_GT(ruidoso.residuo, 0.01);
}

TEST(Ajuste, RecoversMAndCCTogether) {
    const Caso real = uniforme(15, 0.06, 0.01 * 40e-12);
    const auto a = cadena::ajustar(uniforme(15, 0.1, 0.0), medidas(real, 0.0), 127.0, {true, 30.0});
    EXPECT_NEAR(a.m, 0.06, 1e-6);
    ASSERT_TRUE(a.CC);
    EXPECT_NEAR(*a.CC, 0.4e-12, 1e-17);
    EXPECT_EQ(a.sospechosos, std::vector<int>{4});
}

TEST(Ajuste, ALowReadingWithinTheToleranceIsNoSuspect) {
    const Caso real = uniforme(10, 0.05, 0.0);
    const auto s = cadena::resolver(real);
    std::vector<double> pu = s.tension;
    const auto a = cadena::ajustar(real, pu, 1.0, {});
    EXPECT_NEAR(a.m, 0.05, 1e-7);
    EXPECT_TRUE(a.sospechosos.empty());
    pu[6] *= 0.8;  // 20 % low
    EXPECT_TRUE(cadena::ajustar(real, pu, 1.0, {false, 30.0}).sospechosos.empty());
    pu[6] = 0.0;
    EXPECT_EQ(cadena::ajustar(real, pu, 1.0, {false, 30.0}).sospechosos, std::vector<int>{7});
    EXPECT_TRUE(cadena::ajustar(real, pu, 1.0, {false, 100.0}).sospechosos.empty());
}

TEST(Ajuste, RefusedFits) {
    struct Fila {
        int n;
        std::vector<double> medidas;
        cadena::OpcionesDeAjuste opciones;
        std::string quien, texto;
    };
    const double nan = std::nan("");
    const Fila filas[] = {
        {2, {1, 1}, {}, "aisladores", "el ajuste de m necesita al menos 3 aisladores, no 2"},
        {3, {1, 1, 1}, {true, 30.0}, "aisladores", "el ajuste de m y CC necesita al menos 4 aisladores, no 3"},
        {3, {1, 1, 1}, {false, 101.0}, "tolerancia", "tolerancia es un porcentaje de 0 a 100"},
        {3, {1, 1}, {}, "medidas", "medidas debe tener 3 valores, no 2"},
        {3, {1, nan, 1}, {}, "medidas(2)", "medidas(2) debe ser un numero finito y no negativo"},
        {3, {1, 1, -1}, {}, "medidas(3)", "medidas(3) debe ser un numero finito y no negativo"},
    };
    for (const Fila& f : filas) {
        const auto d = cadena::comprobar_ajuste(uniforme(f.n, 0.1, 0.0), f.medidas, f.opciones);
        ASSERT_TRUE(d) << f.texto;
        EXPECT_EQ(cadena::quien(*d), f.quien);
        EXPECT_EQ(d->texto, f.texto);
    }
    EXPECT_EQ(cadena::comprobar_ajuste(uniforme(3, 0.1, 0.0), std::vector<double>{60, 0, 67}, {}), std::nullopt);
    const auto en_pu = cadena::comprobar_ajuste(uniforme(3, 0.1, 0.0), std::vector<double>{0.3, 0.3, 0.4}, {});
    ASSERT_TRUE(en_pu);
    EXPECT_EQ(en_pu->texto, "medidas suman 1 kV, lejos de la tension de 127 kV (de 63.5 a 254 kV): parecen estar en pu, "
                            "y con tension se dan en kV");
}

// The band of the sum is closed at both ends: half and twice the tension are taken, a little
// less or more is not; a value of its own is named by its insulator.
TEST(Ajuste, MeasurementsAreTakenWhenTheirSumIsHalfToTwiceTheTension) {
    struct Fila {
        std::vector<double> medidas;
        std::optional<double> tension_kv;
        std::optional<std::string> quien;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Fila filas[] = {
        {{20, 20, 23.5}, 127.0, std::nullopt},   // 63.5 kV
        {{100, 100, 54}, 127.0, std::nullopt},   // 254 kV
        {{20, 20, 23.4}, 127.0, "medidas"},
        {{100, 100, 54.1}, 127.0, "medidas"},
        {{0.25, 0.25, 0}, std::nullopt, std::nullopt},
        {{1, 1, 0}, std::nullopt, std::nullopt},
        {{0.25, 0.24, 0}, std::nullopt, "medidas"},
        {{1, 1, 0.01}, std::nullopt, "medidas"},
        {{40, nan, 40}, 127.0, "medidas(2)"},
        {{40, 40, -1}, 127.0, "medidas(3)"},
        {{40, 40}, 127.0, "medidas"},
    };
    for (const Fila& f : filas) {
        Caso c = uniforme(3, 0.1, 0.0);
        c.tension_kv = f.tension_kv;
        const auto d = cadena::comprobar_medidas(c, f.medidas);
        ASSERT_EQ(d.has_value(), f.quien.has_value()) << f.medidas[0] << " " << f.medidas.back();
        if (d) {
            EXPECT_EQ(cadena::quien(*d), *f.quien) << d->texto;
        }
    }
}

}  // namespace
