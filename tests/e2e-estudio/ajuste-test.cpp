// Whole runs of plovek-estudio --ajustar on measurements that cannot be the voltages of the case:
// in another unit, all zeros, or too large to add up. Each is refused with the likely unit named,
// status 1 and nothing on standard output; measurements that fit have a finite residual.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e-estudio/estudio-run.h"
#include "support/child.h"

namespace {

using testing_support::TempDir;

using e2e::estudio;

// Twelve values of one measurement, one a line.
std::string doce(const std::string& valor) {
    std::string s;
    for (int i = 0; i < 12; ++i) s += valor + "\n";
    return s;
}

const std::vector<std::string> doce_aisladores{"--aisladores", "12", "--C", "40", "--m", "0.1"};

std::vector<std::string> con(std::vector<std::string> a, const std::vector<std::string>& mas) {
    a.insert(a.end(), mas.begin(), mas.end());
    return a;
}

TEST(Ajuste, MeasurementsThatCannotBeThoseOfTheCaseAreRefused) {
    struct Fila {
        const char* que;
        std::string medidas;
        std::vector<std::string> tension;
        std::string mensaje;
    };
    const Fila filas[] = {
        {"pu with a tension", doce("0.0833"), {"--kv", "127"},
         "medidas suman 0.9996 kV, lejos de la tension de 127 kV (de 63.5 a 254 kV): parecen estar en pu, y con "
         "tension se dan en kV"},
        {"V with a tension", doce("10600"), {"--kv", "127"},
         "medidas suman 127200 kV, lejos de la tension de 127 kV (de 63.5 a 254 kV): parecen estar en V, y se dan "
         "en kV"},
        {"a tension given line to line", doce("0.5"), {"--kv-linea", "220"},
         "medidas suman 6 kV, lejos de la tension de 127.017 kV (de 63.5085 a 254.034 kV): no parecen tensiones "
         "de esta cadena"},
        {"kV without a tension", doce("10.6"), {},
         "medidas suman 127.2 pu, lejos de 1 pu (de 0.5 a 2 pu): parecen estar en kV, y sin tension se dan en pu"},
        {"too little without a tension", doce("0.01"), {},
         "medidas suman 0.12 pu, lejos de 1 pu (de 0.5 a 2 pu): no parecen tensiones de esta cadena"},
        {"all zeros", doce("0"), {"--kv", "127"}, "medidas son todas 0: no hay tension que ajustar"},
        {"all zeros without a tension", doce("0.0"), {}, "medidas son todas 0: no hay tension que ajustar"},
        {"values whose sum overflows", doce("1e308"), {"--kv", "127"},
         "medidas suman un numero demasiado grande: no son tensiones de la cadena"},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        dir.write("medidas.txt", f.medidas);
        const auto r = estudio(dir, con(con(doce_aisladores, f.tension), {"--ajustar", "medidas.txt", "--json"}));
        EXPECT_EQ(r.status, 1) << f.que;
        EXPECT_EQ(r.err, "plovek-estudio: medidas.txt: " + f.mensaje + "\n") << f.que;
        EXPECT_EQ(r.out, "") << f.que;
    }
}

// At the edges of the band the measurements are taken, and the residual is a number.
TEST(Ajuste, MeasurementsWithinHalfToTwiceTheTensionAreFittedWithAFiniteResidual) {
    struct Fila {
        std::string medidas;
        std::vector<std::string> tension;
    };
    const Fila filas[] = {
        {doce("5.3"), {"--kv", "127"}},       // 63.6 kV
        {doce("21.1"), {"--kv", "127"}},      // 253.2 kV
        {doce("0.0417"), {}},                 // 0.5004 pu
        {doce("0.166"), {}},                  // 1.992 pu
        {"0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n100\n", {"--kv", "127"}},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        dir.write("medidas.txt", f.medidas);
        const auto r = estudio(dir, con(con(doce_aisladores, f.tension), {"--ajustar", "medidas.txt", "--json"}));
        ASSERT_EQ(r.status, 0) << f.medidas << r.err;
        const auto o = nlohmann::json::parse(r.out);
        ASSERT_TRUE(o["ajuste"]["residuo"].is_number()) << r.out;
        EXPECT_TRUE(std::isfinite(o["ajuste"]["residuo"].get<double>())) << r.out;
        EXPECT_TRUE(std::isfinite(o["ajuste"]["m"].get<double>())) << r.out;
        EXPECT_LT(o["ajuste"]["m"].get<double>(), 1e6) << r.out;
    }
}

}  // namespace
