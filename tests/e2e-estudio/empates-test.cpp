// Whole runs of plovek-estudio on strings whose insulators share the voltage equally up to
// rounding: the most and the least stressed insulator is the one nearest earth, in the text and
// in JSON, whatever the last digits of the solve.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e-estudio/estudio-run.h"
#include "support/child.h"

namespace {

using testing_support::TempDir;

using e2e::estudio;

TEST(Empates, AUniformStringNamesTheInsulatorNearestEarth) {
    TempDir dir;
    const auto r = estudio(dir, {"--aisladores", "24", "--C", "1", "--m", "0", "--unidad", "pu"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Aislador mas solicitado:    1  0.041667 pu = 4.17 %\n"
                         "Aislador menos solicitado:  1  0.041667 pu = 4.17 %\n"),
              std::string::npos)
        << r.out;
}

TEST(Empates, EqualSharesGoToTheInsulatorNearestEarthInEveryStudy) {
    struct Fila {
        const char* que;
        std::vector<std::string> argumentos;
        int mas, menos;
    };
    const Fila filas[] = {
        {"uniform", {"--aisladores", "24", "--C", "1", "--m", "0", "--unidad", "pu"}, 1, 1},
        {"a designed ring", {"--aisladores", "40", "--C", "40", "--m", "0.1", "--anillo"}, 1, 1},
        // The healthy insulators share the voltage equally; the failed ones carry none.
        {"failed insulators", {"--aisladores", "12", "--C", "1", "--m", "0", "--unidad", "pu", "--fallado", "1",
                               "--fallado", "7"}, 2, 2},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        auto argumentos = f.argumentos;
        argumentos.push_back("--json");
        const auto r = estudio(dir, argumentos);
        ASSERT_EQ(r.status, 0) << f.que << r.err;
        const auto o = nlohmann::json::parse(r.out);
        EXPECT_EQ(o["mas_solicitado"]["aislador"], f.mas) << f.que;
        EXPECT_EQ(o["menos_solicitado"]["aislador"], f.menos) << f.que;
        EXPECT_EQ(o["mas_solicitado"]["tension_pu"], o["tension_pu"][f.mas - 1]) << f.que;
        EXPECT_EQ(o["menos_solicitado"]["tension_pu"], o["tension_pu"][f.menos - 1]) << f.que;
    }
}

// The one-line summaries of a sweep name the same insulator, case after case.
TEST(Empates, TheSummaryOfASweepNamesTheInsulatorNearestEarth) {
    TempDir dir;
    const auto r = estudio(dir, {"--aisladores", "2", "--C", "1", "--m", "0", "--unidad", "pu", "--barrido",
                                 "aisladores=22:25:1", "--resumen"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lineas(r.out);
    std::string linea;
    std::getline(lineas, linea);
    EXPECT_EQ(linea, "caso;aisladores;eficiencia;aislador;tension_pu;tension_kv");
    for (int n = 22; n <= 25; ++n) {
        ASSERT_TRUE(std::getline(lineas, linea));
        // caso;n;eficiencia;aislador;...
        std::vector<std::string> campos;
        std::istringstream l(linea);
        for (std::string campo; std::getline(l, campo, ';');) campos.push_back(campo);
        ASSERT_GE(campos.size(), 4u) << linea;
        EXPECT_EQ(campos[1], std::to_string(n)) << linea;
        EXPECT_EQ(campos[3], "1") << linea;
    }
}

}  // namespace
