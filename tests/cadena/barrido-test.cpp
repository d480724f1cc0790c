// The values and cases of a sweep, the parallel computations behind it (in order, and by index
// in any order), and the search
// for the insulators a tension needs against the closed form of uniform strings.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "cadena/aisladores-para.h"
#include "cadena/barrido.h"
#include "cadena/en-paralelo.h"
#include "support/forma-cerrada.h"

namespace {

using cadena::Decimal;
using cadena::Eje;
using cadena::Parametro;
using cadena::Rango;

// The range of a text INICIO:FIN:PASO.
Rango rango(const std::string& texto) {
    // The second search starts just past the first colon, and the middle piece has length b - a -
    // 1, so neither colon reaches decimal_de. For "0:0.7:0.1" the colons are at 1 and 5, and the
    // pieces are "0", "0.7" and "0.1".
    const std::size_t a = texto.find(':'), b = texto.find(':', a + 1);
    const auto inicio = cadena::decimal_de(texto.substr(0, a)), fin = cadena::decimal_de(texto.substr(a + 1, b - a - 1)),
               paso = cadena::decimal_de(texto.substr(b + 1));
    EXPECT_TRUE(inicio && fin && paso) << texto;
    return Rango(*inicio, *fin, *paso);
}

TEST(Barrido, DecimalsAsWritten) {
    struct Fila {
        std::string texto;
        std::optional<std::pair<std::int64_t, int>> decimal;
    };
    // The expected pair is (digits, power of ten) with trailing zeros moved into the exponent, so
    // equal values have one form: "0.1" and "0.10" both give 1 x 10^-1, "007.250" gives 725 x
    // 10^-2, and zero is (0, 0). The limit counts significant digits, not magnitude: a one
    // followed by 21 zeros fits as 1 x 10^21, while 19 significant digits are refused.
    const Fila filas[] = {
        {"0.1", {{1, -1}}},
        {"0.10", {{1, -1}}},
        {"-2.5e-3", {{-25, -4}}},
        {"+40", {{4, 1}}},
        {"007.250", {{725, -2}}},
        {".5", {{5, -1}}},
        {"0", {{0, 0}}},
        {"1000000000000000000000", {{1, 21}}},
        {"123456789012345678", {{123456789012345678, 0}}},
        {"1234567890123456789", std::nullopt},  // 19 significant digits
        {"1e400", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e", std::nullopt},
        {"1.2.3", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Fila& f : filas) {
        const auto d = cadena::decimal_de(f.texto);
        // This must stop the test on a mismatch: the comparison below dereferences f.decimal after
        // testing only d.
        ASSERT_EQ(d.has_value(), f.decimal.has_value()) << f.texto;
        if (d) {
            EXPECT_EQ(std::pair(d->cifras, d->exponente), *f.decimal) << f.texto;
        }
    }
}

// Each value is the double nearest to the decimal INICIO + i PASO, as the C library reads its text.
TEST(Barrido, EachValueIsTheDecimalOfTheRange) {
    struct Fila {
        std::string rango;
        std::uint64_t cuantos, i;
        const char* valor;
    };
    // The decimal steps are chosen where arithmetic in doubles slips: 3 * 0.1 is
    // 0.30000000000000004, and 0.7 / 0.1 falls just below 7, which would drop the last of the 8
    // values. FIN is included only when a step lands on it: 10:20:3 gives 10, 13, 16 and 19, and
    // 0.1:0.75:0.1 ends at 0.7.
    const Fila filas[] = {
        {"0:0.7:0.1", 8, 3, "0.3"},
        {"0:0.7:0.1", 8, 7, "0.7"},
        {"0:0.3:0.1", 4, 3, "0.3"},
        {"0.001:1:0.001", 1000, 2, "0.003"},
        {"0.001:1:0.001", 1000, 999, "1"},
        {"10:20:3", 4, 3, "19"},
        {"400:100:-100", 4, 3, "100"},
        {"-1.5:1.5:0.25", 13, 1, "-1.25"},
        {"1:1:5", 1, 0, "1"},
        {"1e-12:5e-12:1e-12", 5, 2, "3e-12"},
        {"0:1:0.0001", 10001, 7777, "0.7777"},
        {"2e3:8e3:2e3", 4, 3, "8000"},
        {"0.1:0.75:0.1", 7, 6, "0.7"},
        // Three numbers that share no power of ten within 64 bits: the sum, rounded to the digits.
        {"12345678901234.5:12345678901235:0.000001", 500001, 3, "12345678901234.500003"},
    };
    for (const Fila& f : filas) {
        const Rango r = rango(f.rango);
        ASSERT_EQ(r.cuantos_sin_limite(), double(f.cuantos)) << f.rango;
        EXPECT_EQ(r.cuantos(), f.cuantos) << f.rango;
        // The comparison is exact on purpose. A tolerance would accept the neighbouring double
        // that INICIO + i * PASO can give when it is computed in floating point.
        EXPECT_EQ(r.valor(f.i), std::strtod(f.valor, nullptr)) << f.rango << " " << f.i;
    }
}

TEST(Barrido, RefusedRangesAndValues) {
    struct Fila {
        Parametro parametro;
        std::string rango, texto;
    };
    // Some ranges fail only at one end or between the ends. 2:3:0.5 starts and ends on integers
    // but passes through 2.5, and kv in 100:-100:-50 starts valid and then reaches 0. 0:1:1e-9
    // would give 1,000,000,001 values.
    const Fila filas[] = {
        {Parametro::C, "1:2:0", "el PASO no puede ser 0"},
        {Parametro::C, "1:2:-1", "el PASO debe llevar de INICIO a FIN: tiene el signo contrario"},
        {Parametro::m, "0:1:1e-9", "da mas de 100000000 valores"},
        {Parametro::aisladores, "1:10:0.5", "aisladores toma solo valores enteros"},
        {Parametro::aisladores, "2:3:0.5", "aisladores toma solo valores enteros"},
        {Parametro::aisladores, "0:10:1", "aisladores debe estar entre 1 y 1000000"},
        {Parametro::C, "0:10:1", "C debe ser mayor que 0"},
        {Parametro::kv, "100:-100:-50", "kv debe ser mayor que 0"},
        {Parametro::kv_linea, "0:400:100", "kv_linea debe ser mayor que 0"},
        {Parametro::CT, "-1:1:1", "CT no puede ser negativo"},
    };
    for (const Fila& f : filas) EXPECT_EQ(cadena::comprobar_rango(f.parametro, rango(f.rango)), f.texto) << f.rango;
    // The upper limit itself is accepted: this range lands exactly on 1000000 insulators.
    EXPECT_EQ(cadena::comprobar_rango(Parametro::aisladores, rango("2:1000000:2")), std::nullopt);
    EXPECT_EQ(cadena::comprobar_valor(Parametro::C, NAN), "C debe ser un numero finito");
    EXPECT_EQ(cadena::comprobar_valor(Parametro::aisladores, 2.5), "aisladores toma solo valores enteros");

    const auto eje = [](Parametro p, std::vector<double> v) { return Eje{p, std::move(v)}; };
    const cadena::Barrido dos_m{{eje(Parametro::m, {0, 1}), eje(Parametro::m, {0})}};
    EXPECT_EQ(cadena::comprobar_barrido(dos_m), "m se barre mas de una vez");
    const cadena::Barrido m_y_CT{{eje(Parametro::m, {0}), eje(Parametro::CT, {1})}};
    EXPECT_EQ(cadena::comprobar_barrido(m_y_CT), "m y CT no pueden barrerse a la vez: m es CT/C");
    const cadena::Barrido dos_tensiones{{eje(Parametro::kv_linea, {400}), eje(Parametro::kv, {230})}};
    EXPECT_EQ(cadena::comprobar_barrido(dos_tensiones),
              "kv y kv_linea no pueden barrerse a la vez: son la misma tension, fase-tierra y entre fases");
    // Each axis is well within the limit alone. It is the product that is refused: 20,000 values
    // of C by 10,000 of m make 200,000,000 cases.
    const cadena::Barrido grande{{Eje{Parametro::C, rango("1:20000:1")}, Eje{Parametro::m, rango("0:9999:1")}}};
    EXPECT_EQ(cadena::comprobar_barrido(grande), "da mas de 100000000 casos");
}

// The base case is uniform, in nF and defined through m, so one sweep exercises the change of
// length, the conversion of units and the dependence of CT on C. Its axes have 2, 3 and 2 values,
// hence 12 cases.
TEST(Barrido, TheFirstVariesSlowestAndEachValueReplacesTheCase) {
    cadena::Caso base;
    base.unidad = cadena::Unidad::nF;
    base.C.assign(3, 2e-9);
    base.m = 0.1;
    base.CT.assign(2, 0.2e-9);
    base.CC.assign(2, 0.0);
    const cadena::Barrido b{{Eje{Parametro::aisladores, rango("3:4:1")}, Eje{Parametro::C, std::vector<double>{1, 2, 3}},
                             Eje{Parametro::kv, rango("50:60:10")}}};
    ASSERT_EQ(b.casos(), 12u);
    EXPECT_EQ(b.aisladores_max(base), 4);
    std::vector<double> v(3);
    // An index is read as digits in mixed radix, with the last axis as the units. Here all three
    // digits are 1, so each axis gives its second value: 4 insulators, C = 2 and 60 kV.
    b.valores(9, v);  // 9 = 1 * 6 + 1 * 2 + 1
    EXPECT_EQ(v, (std::vector<double>{4, 2, 60}));
    const cadena::Caso c = cadena::caso_del_barrido(base, b, v);
    EXPECT_EQ(c.aisladores(), 4);
    // Swept values are in the unit of the case while the case holds farads, so 2 becomes 2e-9. The
    // lists also grow with the string: 4 insulators have 4 values of C and 3 of CT.
    EXPECT_EQ(c.C, std::vector<double>(4, 2e-9));
    EXPECT_EQ(c.CT, std::vector<double>(3, 0.1 * 2e-9));  // CT follows C when the case gives m
    EXPECT_EQ(c.tension_kv, 60.0);

    const cadena::Barrido ct{{Eje{Parametro::CT, std::vector<double>{0.5}}}};
    const std::vector<double> medio{0.5};
    const cadena::Caso d = cadena::caso_del_barrido(base, ct, medio);
    EXPECT_EQ(d.CT, std::vector<double>(2, 0.5e-9));
    // Once CT is given directly, the m of the base no longer describes the case, so it has to be
    // cleared and not left at 0.1.
    EXPECT_FALSE(d.m);

    const cadena::Barrido linea{{Eje{Parametro::kv_linea, std::vector<double>{400}}}};
    const std::vector<double> cuatrocientos{400};
    // The case keeps the phase-to-earth voltage, so a line voltage is divided by the square root
    // of 3: 400 kV becomes about 230.9 kV.
    EXPECT_EQ(cadena::caso_del_barrido(base, linea, cuatrocientos).tension_kv, 400 / std::sqrt(3.0));

    // One different insulator is enough to refuse a sweep of the length, since the values along
    // the string are no longer a single one to repeat. The uniform base passes the same sweep
    // below.
    cadena::Caso graduada = base;
    graduada.C[2] = 3e-9;
    EXPECT_EQ(cadena::comprobar_barrido(b, graduada),
              "aisladores no puede barrerse en un caso cuyos valores cambian a lo largo de la cadena");
    EXPECT_EQ(cadena::comprobar_barrido(b, base), std::nullopt);
}

// Every case of a sweep of uniform earth-only strings, over two cases, in order, in chunks of
// many cases and of one, on one thread and many: each against the closed form.
TEST(Barrido, BarrerComputesEveryCaseInOrder) {
    std::vector<cadena::Caso> casos(2);
    for (std::size_t j = 0; j < casos.size(); ++j) {
        casos[j].titulo = "caso " + std::to_string(j);
        casos[j].C.assign(5, 1.0);
        casos[j].m = 0.0;
        casos[j].CT.assign(4, 0.0);
        casos[j].CC.assign(4, 0.0);
    }
    const cadena::Barrido b{{Eje{Parametro::aisladores, rango("1:40:1")}, Eje{Parametro::m, rango("0:0.5:0.01")}}};
    ASSERT_EQ(b.casos(), 40u * 51u);
    // The batch that carries results from the computation to the delivery. The test never calls
    // clear itself; if entries of an earlier chunk survived in a batch, the running count in the
    // delivery would fail.
    struct Lote {
        std::vector<std::uint64_t> indices;
        std::vector<double> eficiencias;
        void clear() {
            indices.clear();
            eficiencias.clear();
        }
    };
    // Each pair is cases per chunk and threads. The sweep has 2 * 2040 = 4080 cases, so 4096 puts
    // them all in one chunk and 400 leaves a last chunk of 80.
    for (const auto& [por_trozo, hilos] : {std::pair<std::uint64_t, unsigned>{1, 1}, {1, 8}, {400, 3}, {4096, 0}}) {
        std::uint64_t vistos = 0;
        const bool entero = cadena::barrer<cadena::Calculado, Lote>(
            casos, b,
            [&](std::uint64_t i, std::span<const double> valores, const cadena::Calculado& c, Lote& lote) {
                // The case of the list varies slowest, then the insulators, then m. For i = 2100
                // the case is 1 and the combination is 60, which is 2 insulators (60 / 51 = 1,
                // counted from 1) and m = 0.09 (60 % 51 = 9).
                const std::uint64_t combinacion = i % b.casos();
                EXPECT_EQ(valores[0], double(1 + combinacion / 51));
                // The product with 0.01 may be off in its last bit. Writing it with the six
                // decimals of to_string and reading it back gives the double nearest to the
                // decimal, which is what the range promises.
                EXPECT_EQ(valores[1], std::strtod(std::to_string(combinacion % 51 * 0.01).c_str(), nullptr));
                EXPECT_EQ(c.caso.titulo, casos[i / b.casos()].titulo);
                lote.indices.push_back(i);
                lote.eficiencias.push_back(c.analisis.eficiencia);
            },
            [&](std::uint64_t hasta, const cadena::Calculado& ultimo, Lote& lote) {
                for (std::size_t k = 0; k < lote.indices.size(); ++k) {
                    const std::uint64_t i = lote.indices[k];
                    // Comparing with a running count catches a chunk out of order, a gap and a
                    // repeated case alike.
                    EXPECT_EQ(i, vistos++);
                    const int n = int(1 + i % b.casos() / 51);
                    // Reducing i modulo the combinations first is not needed here, because 2040 is
                    // a multiple of 51.
                    const double m = double(i % 51) / 100;
                    // The top insulator spans from joint n - 1 to the conductor at potential 1.
                    // The efficiency is the equal share 1/n over this worst voltage, so m = 0
                    // gives 1 for any length.
                    const double peor = 1.0 - referencia::potencial_uniforme(n, m, n - 1);
                    EXPECT_NEAR(lote.eficiencias[k], 1.0 / (n * peor), 1e-12) << i;
                }
                // hasta is one past the last index of the chunk, so ultimo, the last case computed
                // in it, has index hasta - 1.
                EXPECT_EQ(hasta, vistos);
                EXPECT_EQ(ultimo.caso.aisladores(), int(1 + (hasta - 1) % b.casos() / 51));
                return true;
            },
            por_trozo, hilos);
        EXPECT_TRUE(entero);
        EXPECT_EQ(vistos, 2u * b.casos()) << por_trozo << " " << hilos;
    }
}

// 10007 is not a multiple of 13: the last of the 770 chunks holds only 10 indices, and hasta must
// end at the total and not at a rounded-up multiple.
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

        // The counter is atomic because the computation runs on several threads. The count of
        // deliveries is a plain int, which relies on the deliveries never overlapping.
        std::atomic<std::uint64_t> calculados{0};
        int entregas = 0;
        const bool parado = cadena::en_paralelo<int>(
            1000000, 10, [&](std::uint64_t, std::uint64_t, int&) { ++calculados; },
            [&](std::uint64_t, int&) { return ++entregas < 5; }, hilos);
        EXPECT_FALSE(parado);
        EXPECT_EQ(entregas, 5);
        EXPECT_LE(calculados.load(), 5u + hilos + 2u);  // no more than the window beyond the stop
    }
}

TEST(EnParaleloSinOrden, ComputesEveryChunkOnceAndStopsWhenAsked) {
    // The last two rows are the edges: a total smaller than one chunk, whose hasta must be cut to
    // 5, and a total of zero, which computes nothing and still counts as complete.
    for (const auto& [total, trozo, hilos] : {std::tuple<std::uint64_t, std::uint64_t, unsigned>{10007, 13, 1},
                                              {10007, 13, 8}, {5, 100, 4}, {0, 3, 2}}) {
        std::vector<std::atomic<int>> veces(total);
        std::atomic<int> lotes_nuevos{0};
        // The flag starts false and is set by the first chunk that uses the object, so
        // lotes_nuevos counts distinct objects: at most 8 for the 770 chunks of the second row.
        struct Lote {
            bool usado = false;
        };
        const bool entero = cadena::en_paralelo_sin_orden<Lote>(
            total, trozo,
            [&](std::uint64_t desde, std::uint64_t hasta, Lote& lote) {
                if (!lote.usado) ++lotes_nuevos;
                lote.usado = true;
                for (std::uint64_t i = desde; i < hasta; ++i) ++veces[i];
            },
            [] { return true; }, hilos);
        EXPECT_TRUE(entero);
        for (std::uint64_t i = 0; i < total; ++i) ASSERT_EQ(veces[i].load(), 1) << i;
        EXPECT_LE(lotes_nuevos.load(), int(hilos));  // one Lote per worker, not per chunk
    }

    // A stop asked by vigilar: the workers end after their chunk, well before the end.
    std::atomic<std::uint64_t> calculados{0};
    int vigilancias = 0;
    const bool parado = cadena::en_paralelo_sin_orden<int>(
        1000000, 10,
        [&](std::uint64_t, std::uint64_t, int&) {
            ++calculados;
            // The sleep makes the full run last at least 25 s on four workers (100,000 chunks of 1
            // ms), so the second call of vigilar falls well within it. The bound below is the
            // total number of chunks: staying under it shows that the run was cut short.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [&] { return ++vigilancias < 2; }, 4, std::chrono::milliseconds(5));
    EXPECT_FALSE(parado);
    EXPECT_EQ(vigilancias, 2);  // not called again once it said stop
    EXPECT_LT(calculados.load(), 100000u);
}

TEST(Barrido, BarrerPorIndiceWritesEachCaseWhereBarrerDeliversIt) {
    std::vector<cadena::Caso> casos(2);
    for (std::size_t j = 0; j < casos.size(); ++j) {
        casos[j].C.assign(5, 1.0 + double(j));
        casos[j].m = 0.0;
        casos[j].CT.assign(4, 0.0);
        casos[j].CC.assign(4, 0.0);
        casos[j].unicos.C = casos[j].C[0];
    }
    const cadena::Barrido b{{Eje{Parametro::aisladores, rango("1:30:1")}, Eje{Parametro::m, rango("0:0.5:0.01")}}};
    const std::uint64_t total = 2 * b.casos();
    struct Lote {
        std::vector<double> eficiencias;
        void clear() { eficiencias.clear(); }
    };
    // The ordered sweep, with its default chunk and threads, is the reference for every
    // combination of chunk size and threads below.
    std::vector<double> en_orden;
    cadena::barrer<cadena::Calculado, Lote>(
        casos, b,
        [](std::uint64_t, std::span<const double>, const cadena::Calculado& c, Lote& lote) {
            lote.eficiencias.push_back(c.analisis.eficiencia);
        },
        [&](std::uint64_t, const cadena::Calculado&, Lote& lote) {
            en_orden.insert(en_orden.end(), lote.eficiencias.begin(), lote.eficiencias.end());
            return true;
        });
    ASSERT_EQ(en_orden.size(), total);
    for (const auto& [por_trozo, hilos] : {std::pair<std::uint64_t, unsigned>{1, 1}, {1, 8}, {400, 3}, {4096, 0}}) {
        // No efficiency is negative, so an index that is never written stays at -1 and shows in
        // the comparison. The vector has its full size beforehand because the threads write to
        // separate elements without a lock, which growing it would break.
        std::vector<double> por_indice(total, -1.0);
        const bool entero = cadena::barrer_por_indice<cadena::Calculado>(
            casos, b,
            [&](std::uint64_t i, std::span<const double> valores, const cadena::Calculado& c) {
                EXPECT_EQ(valores[0], double(1 + i % b.casos() / 51));
                por_indice[i] = c.analisis.eficiencia;
            },
            [] { return true; }, por_trozo, hilos);
        EXPECT_TRUE(entero);
        // Equality is exact: neither the chunk size nor the number of threads may change a single
        // bit of a result.
        EXPECT_EQ(por_indice, en_orden) << por_trozo << " " << hilos;
    }
}

TEST(AisladoresPara, TheSmallestStringOfTheClosedForm) {
    struct Fila {
        double m, kv, limite;
    };
    // The third row shares the voltage equally, so 220 kV at 10 kV each needs exactly 22
    // insulators. In the last the limit exceeds the whole voltage and one insulator is enough.
    for (const Fila f : {Fila{0.1, 127.0, 36.0}, Fila{0.02, 127.0, 18.0}, Fila{0.0, 220.0, 10.0}, Fila{0.05, 66.0, 70.0}}) {
        cadena::Caso c;
        // The case starts with two insulators whatever the answer is, so the search has to shorten
        // the string as well as lengthen it.
        c.C.assign(2, 15e-12);
        c.m = f.m;
        c.CT.assign(1, f.m * 15e-12);
        c.CC.assign(1, 0.0);
        c.tension_kv = f.kv;
        std::optional<int> esperado;
        // Lengths are tried upwards from 1 and the loop ends at the first that meets the limit, so
        // esperado is the smallest by construction.
        for (int n = 1; n <= 1000 && !esperado; ++n) {
            // The top insulator is the most stressed of a uniform earth-only string.
            const double peor = 1.0 - referencia::potencial_uniforme(n, f.m, n - 1);
            if (peor * f.kv <= f.limite * (1 + 1e-12)) esperado = n;  // 220 kV / 22 is 10 kV to rounding
        }
        ASSERT_TRUE(esperado);
        EXPECT_EQ(cadena::aisladores_para(c, f.limite).aisladores, esperado) << f.m << " " << f.limite;
    }
    // With capacitance to earth, the share of the top insulator tends to a value above zero as the
    // string grows. A limit below that voltage is met by no length, and the answer is an empty
    // optional instead of a very long string.
    cadena::Caso imposible;
    imposible.C.assign(2, 1.0);
    imposible.m = 0.1;
    imposible.CT.assign(1, 0.1);
    imposible.CC.assign(1, 0.0);
    imposible.tension_kv = 127.0;
    EXPECT_EQ(cadena::aisladores_para(imposible, 30.0).aisladores, std::nullopt);  // the top one tends to 34.6 kV
}

}  // namespace
