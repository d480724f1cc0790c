// The efficiency and the most and least stressed insulator of a solution, and the check of a
// case's values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "cadena/analisis.h"
#include "cadena/caso.h"

namespace {

// Checks how the extremes and the efficiency are read off a vector of per-unit voltages, and which
// key, element and message a bad set of values is refused with. The analysis tests need no solver:
// a solution holding just its voltages is built by hand, so ties and roundings can be placed
// exactly. The checking tests start from values known to be accepted, spoil them in a fresh copy
// for each row, and compare the whole message. The last test covers the conversion of capacitances
// to farads. Insulators are numbered from 1 at the earthed end, one above their index in the
// vector.
cadena::Solucion de_tensiones(std::vector<double> tension) {
    cadena::Solucion s;
    s.tension = std::move(tension);
    return s;
}

TEST(Analizar, LargestAndSmallestWithTiesGoingToTheEarthedEnd) {
    const auto a = cadena::analizar(de_tensiones({0.2, 0.1, 0.3, 0.1, 0.3}));
    EXPECT_EQ(a.mas_solicitado.aislador, 3);
    EXPECT_EQ(a.mas_solicitado.tension_pu, 0.3);
    EXPECT_EQ(a.menos_solicitado.aislador, 2);
    EXPECT_EQ(a.menos_solicitado.tension_pu, 0.1);
    // With 5 insulators and a largest voltage of 0.3 the efficiency is 1 / (5 * 0.3), about 0.667.
    EXPECT_DOUBLE_EQ(a.eficiencia, 1.0 / (5 * 0.3));
}

// Voltages within 1e-12 of an extreme, relative to it, are a tie, which goes to the insulator
// nearest earth, for the most and the least stressed alike; the efficiency is that of the
// largest voltage.
TEST(Analizar, VoltagesEqualUpToRoundingAreATieForTheInsulatorNearestEarth) {
    struct Fila {
        const char* que;
        std::vector<double> tension;
        std::vector<int> fallados;
        int mas, menos;
        double mayor;
    };
    const double tercio = 1.0 / 3.0;
    // The margins sit on either side of the 1e-12 tie: 5e-13 falls inside it and 2e-12 outside. In
    // the uniform row the offsets are one or two steps of a double near 0.25, so its voltages
    // really differ. In the last row insulators 1 and 4 read 0 and would be the least stressed if
    // they were not passed over.
    const Fila filas[] = {
        {"the largest a rounding above an earlier one", {0.3, 0.3 * (1 + 5e-13), 0.1}, {}, 1, 3, 0.3 * (1 + 5e-13)},
        {"the largest beyond the tie", {0.3, 0.3 * (1 + 2e-12), 0.1}, {}, 2, 3, 0.3 * (1 + 2e-12)},
        {"the smallest a rounding below an earlier one", {0.1 * (1 + 5e-13), 0.3, 0.1}, {}, 2, 1, 0.3},
        {"the smallest beyond the tie", {0.1 * (1 + 2e-12), 0.3, 0.1}, {}, 2, 3, 0.3},
        {"a uniform string", {0.25 + 4e-17, 0.25 - 2e-17, 0.25 + 1e-16, 0.25}, {}, 1, 1, 0.25 + 1e-16},
        {"failed insulators are passed over",
         {0.0, tercio, tercio * (1 - 3e-16), 0.0, tercio * (1 + 3e-16)}, {1, 4}, 2, 2, tercio * (1 + 3e-16)},
    };
    for (const Fila& f : filas) {
        const auto a = cadena::analizar(de_tensiones(f.tension), f.fallados);
        EXPECT_EQ(a.mas_solicitado.aislador, f.mas) << f.que;
        // The voltage reported is the chosen insulator's own, not the extreme it ties with: in the
        // first row insulator 1 reports 0.3, though insulator 2 is slightly higher.
        EXPECT_EQ(a.mas_solicitado.tension_pu, f.tension[f.mas - 1]) << f.que;
        EXPECT_EQ(a.menos_solicitado.aislador, f.menos) << f.que;
        EXPECT_EQ(a.menos_solicitado.tension_pu, f.tension[f.menos - 1]) << f.que;
        // The divisor counts failed insulators too: the last row divides by 5 times the largest
        // voltage, not by 3 times.
        EXPECT_EQ(a.eficiencia, 1.0 / (f.tension.size() * f.mayor)) << f.que;
    }
}

TEST(Analizar, OneInsulatorCarriesTheWholeVoltage) {
    const auto a = cadena::analizar(de_tensiones({1.0}));
    EXPECT_EQ(a.mas_solicitado.aislador, 1);
    EXPECT_EQ(a.menos_solicitado.aislador, 1);
    EXPECT_EQ(a.eficiencia, 1.0);
}

// Three insulators take three values of C but two each of CT and CC, and a CC of 0 is accepted.
cadena::Caso valido() {
    cadena::Caso c;
    c.C = {10, 12, 14};
    c.CT = {1, 1};
    c.CC = {0, 2};
    c.tension_kv = 127.0;
    return c;
}

TEST(Comprobar, NamesTheKeyTheElementAndTheReason) {
    struct Fila {
        // A lambda without captures converts to this plain function pointer, so each row carries
        // its own change.
        void (*cambio)(cadena::Caso&);
        const char* quien;
        const char* texto;
    };
    const Fila filas[] = {
        {[](cadena::Caso& c) { c.C.clear(); }, "aisladores", "debe estar entre 1 y 1000000, no 0"},
        {[](cadena::Caso& c) { c.C[1] = -3; }, "C(2)", "debe ser mayor que 0, no -3"},
        {[](cadena::Caso& c) { c.C[0] = 0.0; }, "C(1)", "debe ser mayor que 0, no 0"},
        {[](cadena::Caso& c) { c.C[2] = std::numeric_limits<double>::quiet_NaN(); }, "C(3)", "debe ser un numero finito"},
        {[](cadena::Caso& c) { c.CT[1] = -0.5; }, "CT(2)", "no puede ser negativo, no -0.5"},
        {[](cadena::Caso& c) { c.CT.push_back(0.0); }, "CT", "debe tener 2 valores, no 3"},
        {[](cadena::Caso& c) { c.CC[0] = INFINITY; }, "CC(1)", "debe ser un numero finito"},
        {[](cadena::Caso& c) { c.m = -0.1; }, "m", "no puede ser negativo, no -0.1"},
        {[](cadena::Caso& c) { c.tension_kv = 0.0; }, "tension_kv", "debe ser mayor que 0 kV, no 0"},
    };
    // The starting values must pass, or a row could be refused for something other than its
    // change.
    EXPECT_FALSE(cadena::comprobar(valido()));
    for (const Fila& f : filas) {
        cadena::Caso c = valido();
        f.cambio(c);
        const auto d = cadena::comprobar(c);
        ASSERT_TRUE(d) << f.quien;
        EXPECT_EQ(cadena::quien(*d), f.quien);
        EXPECT_EQ(d->texto, f.texto);
    }
}

// A case given without n (for a study that finds it) holds no arrays: each of its values given
// once is checked as every element of a string would be, and refused by its key alone.
TEST(Comprobar, ACaseWithoutNChecksItsValuesGivenOnce) {
    const auto sin_n = [] {
        cadena::Caso c;
        c.unicos.C = 10.0;
        c.unicos.CT = 1.0;
        c.tension_kv = 127.0;
        return c;
    };
    struct Fila {
        void (*cambio)(cadena::Caso&);
        const char* quien;
        const char* texto;
    };
    // The rows on a C that is too small use finite, positive values whose ratio is extreme: 1e300
    // over 1e-300 would overflow a double. They name C(1), the element of a string, where the
    // other rows name the bare key.
    const Fila filas[] = {
        {[](cadena::Caso& c) { c.unicos.C = -3.0; }, "C", "debe ser mayor que 0, no -3"},
        {[](cadena::Caso& c) { c.unicos.CT = NAN; }, "CT", "debe ser un numero finito"},
        {[](cadena::Caso& c) { c.unicos.CC = -1.0; }, "CC", "no puede ser negativo, no -1"},
        {[](cadena::Caso& c) { c.unicos.G = -1.0; }, "G", "no puede ser negativo, no -1"},
        {[](cadena::Caso& c) { c.unicos.G = 1.0, c.unidad = cadena::Unidad::pu; }, "G",
         "no puede darse con la unidad pu: la fuga necesita capacitancias en faradios"},
        {[](cadena::Caso& c) { c.unicos.C = 1e-300, c.unicos.CT = 1e300, c.unidad = cadena::Unidad::pu; }, "C(1)",
         "es demasiado pequena al lado de la mayor capacitancia del caso: la cadena no tiene solucion finita"},
        {[](cadena::Caso& c) { c.unicos.CT.reset(), c.m = 1e305, c.unicos.C = 1e-10, c.unidad = cadena::Unidad::pu; },
         "C(1)", "es demasiado pequena al lado de la mayor capacitancia del caso: la cadena no tiene solucion finita"},
        {[](cadena::Caso& c) { c.tension_kv = 20000.0; }, "tension_kv",
         "debe ser a lo sumo 10000 kV (se da en kV, no en V), no 20000"},
    };
    ASSERT_TRUE(sin_n().sin_aisladores());
    EXPECT_FALSE(cadena::comprobar(sin_n()));
    for (const Fila& f : filas) {
        cadena::Caso c = sin_n();
        f.cambio(c);
        const auto d = cadena::comprobar(c);
        ASSERT_TRUE(d) << f.texto;
        EXPECT_EQ(cadena::quien(*d), f.quien);
        EXPECT_EQ(d->texto, f.texto);
    }
}

TEST(EnFaradios, EveryCapacitanceTakesTheFactorOfItsUnit) {
    cadena::Caso c = valido();
    c.unidad = cadena::Unidad::nF;
    const auto f = cadena::en_faradios(c);
    const std::vector<double> C{10e-9, 12e-9, 14e-9}, CT{1e-9, 1e-9}, CC{0, 2e-9};
    // The comparison allows a few units in the last place, since a value times the factor may
    // round differently from the literal.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(f.C[k], C[k]);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_DOUBLE_EQ(f.CT[k], CT[k]);
        EXPECT_DOUBLE_EQ(f.CC[k], CC[k]);
    }
    c.unidad = cadena::Unidad::pu;
    // In pu the values pass through unscaled, so exact equality holds.
    EXPECT_EQ(cadena::en_faradios(c).C, c.C);
}

}  // namespace
