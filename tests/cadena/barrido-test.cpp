// The values and cases of a sweep, the ordered parallel computation behind it, and the search
// for the insulators a tension needs against the closed form of uniform strings.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "cadena/aisladores-para.h"
#include "cadena/barrido.h"
#include "cadena/en-paralelo.h"
#include "cadena/forma-cerrada.h"

namespace {

using cadena::Parametro;
using cadena::Rango;

TEST(Barrido, ValuesIncludeTheEndDespiteRounding) {
    EXPECT_EQ((Rango{Parametro::m, 0.0, 0.3, 0.1}.valores()), 4u);  // 0.3 / 0.1 is 2.9999999999999996
    EXPECT_EQ((Rango{Parametro::C, 10, 20, 3}.valores()), 4u);      // 10, 13, 16, 19
    EXPECT_EQ((Rango{Parametro::kv, 400, 100, -100}.valores()), 4u);
    EXPECT_EQ((Rango{Parametro::CC, 1, 1, 5}.valores()), 1u);
    EXPECT_DOUBLE_EQ((Rango{Parametro::m, 0.0, 0.3, 0.1}.valor(3)), 0.30000000000000004);
}

TEST(Barrido, RefusedRanges) {
    struct Fila {
        Rango rango;
        std::string texto;
    };
    const double inf = INFINITY;
    const Fila filas[] = {
        {{Parametro::C, 1, 2, 0}, "el PASO no puede ser 0"},
        {{Parametro::C, 1, 2, -1}, "el PASO debe llevar de INICIO a FIN: tiene el signo contrario"},
        {{Parametro::C, 1, inf, 1}, "INICIO, FIN y PASO deben ser numeros finitos"},
        {{Parametro::m, 0, 1, 1e-9}, "da mas de 100000000 valores"},
        {{Parametro::aisladores, 1, 10, 0.5}, "aisladores toma solo valores enteros"},
        {{Parametro::aisladores, 0, 10, 1}, "aisladores debe estar entre 1 y 1000000"},
        {{Parametro::C, 0, 10, 1}, "C debe ser mayor que 0"},
        {{Parametro::kv, 100, -100, -50}, "kv debe ser mayor que 0"},
        {{Parametro::CT, -1, 1, 1}, "CT no puede ser negativo"},
    };
    for (const Fila& f : filas) EXPECT_EQ(cadena::comprobar_rango(f.rango), f.texto) << f.texto;
    EXPECT_EQ(cadena::comprobar_rango({Parametro::aisladores, 2, 1000000, 2}), std::nullopt);

    const cadena::Barrido dos_m{{{Parametro::m, 0, 1, 1}, {Parametro::m, 0, 1, 1}}};
    EXPECT_EQ(cadena::comprobar_barrido(dos_m), "m se barre mas de una vez");
    const cadena::Barrido m_y_CT{{{Parametro::m, 0, 1, 1}, {Parametro::CT, 0, 1, 1}}};
    EXPECT_EQ(cadena::comprobar_barrido(m_y_CT), "m y CT no pueden barrerse a la vez: m es CT/C");
    const cadena::Barrido grande{{{Parametro::C, 1, 20000, 1}, {Parametro::m, 0, 9999, 1}}};
    EXPECT_EQ(cadena::comprobar_barrido(grande), "da mas de 100000000 casos");
}

TEST(Barrido, TheFirstVariesSlowestAndEachValueReplacesTheCase) {
    cadena::Caso base;
    base.unidad = cadena::Unidad::nF;
    base.C.assign(3, 2e-9);
    base.m = 0.1;
    base.CT.assign(2, 0.2e-9);
    base.CC.assign(2, 0.0);
    const cadena::Barrido b{{{Parametro::aisladores, 3, 4, 1}, {Parametro::C, 1, 3, 1}, {Parametro::kv, 50, 60, 10}}};
    ASSERT_EQ(b.casos(), 12u);
    std::vector<double> v(3);
    b.valores(9, v);  // 9 = 1 * 6 + 1 * 2 + 1
    EXPECT_EQ(v, (std::vector<double>{4, 2, 60}));
    const cadena::Caso c = cadena::caso_del_barrido(base, b, v);
    EXPECT_EQ(c.aisladores(), 4);
    EXPECT_EQ(c.C, std::vector<double>(4, 2e-9));
    EXPECT_EQ(c.CT, std::vector<double>(3, 0.1 * 2e-9));  // CT follows C when the case gives m
    EXPECT_EQ(c.tension_kv, 60.0);

    const cadena::Barrido ct{{{Parametro::CT, 0.5, 0.5, 1}}};
    const std::vector<double> medio{0.5};
    const cadena::Caso d = cadena::caso_del_barrido(base, ct, medio);
    EXPECT_EQ(d.CT, std::vector<double>(2, 0.5e-9));
    EXPECT_FALSE(d.m);

    cadena::Caso graduada = base;
    graduada.C[2] = 3e-9;
    EXPECT_EQ(cadena::comprobar_barrido(b, graduada),
              "aisladores no puede barrerse en un caso cuyos valores cambian a lo largo de la cadena");
    EXPECT_EQ(cadena::comprobar_barrido(b, base), std::nullopt);
}

TEST(EnParalelo, DeliversEveryChunkInOrderAndStopsWhenAsked) {
    for (unsigned hilos : {1u, 3u, 8u}) {
        std::vector<std::uint64_t> vistos;
        std::uint64_t ultimo = 0;
        const bool entero = cadena::en_paralelo<std::vector<std::uint64_t>>(
            10007, 13,
            [](std::uint64_t desde, std::uint64_t hasta, std::vector<std::uint64_t>& lote) {
                lote.clear();
                for (std::uint64_t i = desde; i < hasta; ++i) lote.push_back(i * i);
            },
            [&](std::uint64_t hasta, std::vector<std::uint64_t>& lote) {
                vistos.insert(vistos.end(), lote.begin(), lote.end());
                EXPECT_EQ(hasta, vistos.size());
                ultimo = hasta;
                return true;
            },
            hilos);
        EXPECT_TRUE(entero);
        EXPECT_EQ(ultimo, 10007u);
        ASSERT_EQ(vistos.size(), 10007u);
        for (std::uint64_t i = 0; i < vistos.size(); ++i) ASSERT_EQ(vistos[i], i * i) << hilos;

        std::atomic<std::uint64_t> calculados{0};
        int entregas = 0;
        const bool parado = cadena::en_paralelo<int>(
            1000000, 10, [&](std::uint64_t, std::uint64_t, int&) { ++calculados; },
            [&](std::uint64_t, int&) { return ++entregas < 5; }, hilos);
        EXPECT_FALSE(parado);
        EXPECT_EQ(entregas, 5);
        EXPECT_LE(calculados.load(), 5u + 2u * hilos);  // no more than the window beyond the stop
    }
}

TEST(AisladoresPara, TheSmallestStringOfTheClosedForm) {
    struct Fila {
        double m, kv, limite;
    };
    for (const Fila f : {Fila{0.1, 127.0, 36.0}, Fila{0.02, 127.0, 18.0}, Fila{0.0, 220.0, 10.0}, Fila{0.05, 66.0, 70.0}}) {
        cadena::Caso c;
        c.C.assign(2, 15e-12);
        c.m = f.m;
        c.CT.assign(1, f.m * 15e-12);
        c.CC.assign(1, 0.0);
        c.tension_kv = f.kv;
        std::optional<int> esperado;
        for (int n = 1; n <= 1000 && !esperado; ++n) {
            // The top insulator is the most stressed of a uniform earth-only string.
            const double peor = 1.0 - cadena::potencial_uniforme(n, f.m, n - 1);
            if (peor * f.kv <= f.limite * (1 + 1e-12)) esperado = n;  // 220 kV / 22 is 10 kV to rounding
        }
        ASSERT_TRUE(esperado);
        EXPECT_EQ(cadena::aisladores_para(c, f.limite).aisladores, esperado) << f.m << " " << f.limite;
    }
    cadena::Caso imposible;
    imposible.C.assign(2, 1.0);
    imposible.m = 0.1;
    imposible.CT.assign(1, 0.1);
    imposible.CC.assign(1, 0.0);
    imposible.tension_kv = 127.0;
    EXPECT_EQ(cadena::aisladores_para(imposible, 30.0).aisladores, std::nullopt);  // the top one tends to 34.6 kV
}

}  // namespace
