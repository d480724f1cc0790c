// Capacitances that the echo of a results file cannot carry: in farads they print as .00000, and
// a grading ring made from those zeros would be a ring of zeros. The summary warns and the ring
// file is refused; every case whose echo holds its values is untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/informe-run.h"

namespace {

using testing_support::plovek_results;
using testing_support::run_informe;
using testing_support::TempDir;

const std::string warning =
    "Aviso:                      el eco tiene pocas cifras para CA, CT y CC; use pF o por unidad de CA\n";

std::string refusal(const std::string& source) {
    return "plovek-informe: a.dat: no se escribe: el eco de " + source +
           " tiene pocas cifras para CA, CT y CC, que no dan los potenciales del listado; use en los "
           "datos una unidad que se imprima (pF, o por unidad de CA)\n";
}

// Four insulators, CA = 50 pF and 1 pF to earth, given in farads: the listing is right, and its
// echo holds only zeros.
const std::string farads = "* en faradios\n5e-11 4\n1e-12 0\n1e-12 0\n1e-12 0\n";

TEST(Echo, FaradsGiveAWarningInTheSummaryAndNoRingFile) {
    TempDir dir;
    plovek_results(dir, "f", farads);
    dir.write("a.dat", "anillo anterior\n");
    const auto run = run_informe(dir, {"f.txt", "--anillo", "a.dat", "--csv", "t.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "Resultados de plovek: f.txt\n"
              "Aisladores de la cadena:    4  (N = 4.00000, CA = 0.00000)\n"
              "Reparto uniforme:           1/4 = 0.250000 pu = 25.00 %\n"
              "Aislador mas solicitado:    4 (nodos 3-4)  0.266992 pu = 26.70 %\n"
              "Aislador menos solicitado:  1 (nodos 0-1)  0.237959 pu = 23.80 %\n"
              "Eficiencia de la cadena:    93.64 %  = 1 / (4 x 0.266992)\n" +
                  warning);
    EXPECT_EQ(run.err, refusal("f.txt"));
    EXPECT_EQ(dir.read("a.dat"), "anillo anterior\n");
    EXPECT_TRUE(dir.exists("t.csv")) << "the table shows the echo as it is, and is made";

    const auto piped = run_informe(dir, {"-", "--anillo", "a.dat"}, dir.read("f.txt"));
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, refusal("(entrada estandar)"));
    EXPECT_EQ(dir.read("a.dat"), "anillo anterior\n");
}

struct EchoCase {
    const char* name;
    std::string data;
    bool carries;
};

void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }

class Carries : public testing::TestWithParam<EchoCase> {};

// What decides is whether the printed values give the listed potentials, not whether some of
// them print as zero.
TEST_P(Carries, TheRingIsMadeOnlyFromAnEchoThatGivesTheListing) {
    const EchoCase& c = GetParam();
    TempDir dir;
    plovek_results(dir, "caso", c.data);
    const auto run = run_informe(dir, {"caso.txt", "--anillo", "a.dat", "--kv", "66.4"});
    EXPECT_EQ(run.status, c.carries ? 0 : 1) << "[" << c.name << "] " << run.err;
    EXPECT_EQ(run.out.find("Aviso:") != std::string::npos, !c.carries) << "[" << c.name << "] " << run.out;
    if (!c.carries) {
        EXPECT_TRUE(run.out.ends_with(warning)) << "[" << c.name << "] " << run.out;
    }
    EXPECT_EQ(run.err, c.carries ? "" : refusal("caso.txt")) << "[" << c.name << "]";
    EXPECT_EQ(dir.exists("a.dat"), c.carries) << "[" << c.name << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Carries,
    testing::Values(
        EchoCase{"faradios con conductor", "5e-11 5\n1e-12 2e-13\n1e-12 4e-13\n1e-12 8e-13\n1e-12 1.6e-12\n", false},
        // CT of 1e-12 next to CA = 50 changes no printed potential: the zeros carry the case.
        EchoCase{"CA en pF, CT despreciable", "50 4\n1e-12 0\n1e-12 0\n1e-12 0\n", true},
        EchoCase{"CT en pF", "50 4\n3.5 0\n3.5 0.5\n3.5 1.5\n", true},
        EchoCase{"CT redondeada a cero sin peso", "1 6\n0.000004 0\n0.000004 0\n0.000004 0\n0.000004 0\n0.000004 0\n", true},
        // CA = 0.000014 prints .00001: a ratio CT / CA of 0.71 read back as 1.
        EchoCase{"CA y CT de pocas cifras", "0.000014 4\n0.00001 0\n0.00001 0\n0.00001 0\n", false},
        // plovek computes capacitances the engine refuses, and the echo is checked on them too.
        EchoCase{"CT negativas", "50 4\n-1 0\n-1 0\n-1 0\n", true},
        EchoCase{"CA impresa como cero y CT negativa", "5e-11 2\n-0.6 0\n", true}),
    [](const testing::TestParamInfo<EchoCase>& info) { return "row" + std::to_string(info.index); });

// Every shipped example keeps its values through the echo.
TEST(Echo, EveryShippedExampleCarriesItsValues) {
    int examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PLOVEK_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() != ".dat") continue;
        ++examples;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        TempDir dir;
        plovek_results(dir, "caso", data.str());
        const auto run = run_informe(dir, {"caso.txt", "--anillo", "a.dat"});
        EXPECT_EQ(run.status, 0) << entry.path() << " " << run.err;
        EXPECT_EQ(run.out.find("Aviso:"), std::string::npos) << entry.path() << " " << run.out;
        EXPECT_TRUE(dir.exists("a.dat")) << entry.path();
    }
    EXPECT_GT(examples, 0);
}

}  // namespace
