// The summary of plovek-informe on results that plovek itself writes: the string efficiency,
// the most and least stressed insulator, and the voltages in kV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "informe/analysis.h"
#include "informe/results-file.h"
#include "support/informe-run.h"

namespace {

using testing_support::lines_of;
using testing_support::model_voltages;
using testing_support::plovek_results;
using testing_support::run_informe;
using testing_support::StringCase;
using testing_support::TempDir;

// Matches a whole line, spaces included, so text added to a line or a shifted column fails the
// test. A test that knows only the start of a line searches the output with find instead.
bool contains_line(const std::string& out, const std::string& line) {
    const auto lines = lines_of(out);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Three insulators with earth capacitances only, m = CT / CA = 0.2.
const StringCase earth_only{1.0, 3.0, {0.2, 0.2}, {0.0, 0.0}};

// With m = 0.2 the voltages from earth stand as 1 : 1.2 : 1.64, each step adding 0.2 of the
// potential reached so far. Their sum is 3.84, so the shares are 0.260417, 0.3125 and 0.427083,
// and the efficiency is 1 / (3 x 0.427083) = 0.7805.
TEST(Summary, EarthOnlyStringOfThreeHasEfficiency7805) {
    TempDir dir;
    const informe::Results r = informe::read_results(plovek_results(dir, "m02", earth_only.data()));
    const informe::Analysis a = informe::analyse(r);
    // Stops the test here on a wrong count, since the loop below indexes three insulators.
    ASSERT_EQ(a.n, 3);
    const float expected[] = {0.2604f, 0.3125f, 0.4271f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r.insulators[i].voltage.value, expected[i], 5e-5f) << "insulator [" << i + 1 << "]";
    }
    // most and least are indices into insulators, from 0, while number counts from 1 at the earth
    // end.
    EXPECT_EQ(r.insulators[a.most].number, 3);
    EXPECT_EQ(r.insulators[a.least].number, 1);
    EXPECT_NEAR(100.0f * a.efficiency, 78.05f, 0.005f);

    const auto run = run_informe(dir, {"m02.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(contains_line(run.out, "Aisladores de la cadena:    3  (N = 3.00000, CA = 1.00000)"))
        << run.out;
    EXPECT_TRUE(contains_line(run.out, "Aislador mas solicitado:    3 (nodos 2-3)  0.427083 pu = 42.71 %"))
        << run.out;
    EXPECT_TRUE(contains_line(run.out, "Aislador menos solicitado:  1 (nodos 0-1)  0.260417 pu = 26.04 %"))
        << run.out;
    EXPECT_TRUE(contains_line(run.out, "Eficiencia de la cadena:    78.05 %  = 1 / (3 x 0.427083)"))
        << run.out;
}

// Every row is checked against the model of the string solved apart from plovek: the voltages,
// which insulator carries the most and the least, and the efficiency from the largest.
struct StressCase {
    const char* name;
    StringCase string;
    int most;  // the insulator the model gives the largest voltage, counted from earth
};

// GoogleTest prints the parameter of a failed case through this function; without it the struct
// would appear as raw bytes.
void PrintTo(const StressCase& c, std::ostream* os) { *os << c.name; }

class Stress : public testing::TestWithParam<StressCase> {};

TEST_P(Stress, MostAndLeastStressedAreThoseOfTheModel) {
    const StressCase& c = GetParam();
    TempDir dir;
    const informe::Results r = informe::read_results(plovek_results(dir, "caso", c.string.data()));
    const informe::Analysis a = informe::analyse(r);
    const std::vector<double> v = model_voltages(c.string);
    // Fatal, because the loop indexes both the listing and the model's vector up to a.n.
    ASSERT_EQ(a.n, int(v.size())) << "[" << c.name << "]";
    for (int i = 0; i < a.n; ++i) {
        EXPECT_NEAR(r.insulators[i].voltage.value, v[i], 2e-6) << "[" << c.name << "] insulator " << i + 1;
    }
    const int most = int(std::max_element(v.begin(), v.end()) - v.begin());
    const int least = int(std::min_element(v.begin(), v.end()) - v.begin());
    // Checks the row itself against the model, so that a mistake in the table is told apart from a
    // wrong answer of the analysis.
    EXPECT_EQ(most + 1, c.most) << "[" << c.name << "] the case is not what its row says";
    EXPECT_EQ(r.insulators[a.most].number, most + 1) << "[" << c.name << "]";
    EXPECT_EQ(r.insulators[a.least].number, least + 1) << "[" << c.name << "]";
    // The tolerance follows from the one on the voltages. An error of 2e-6 in the largest voltage
    // v moves 1 / (n v) by about n x 2e-6 at most, as the efficiency does not pass 1, and that is
    // 2e-5 for the ten insulators of the longest row.
    EXPECT_NEAR(a.efficiency, 1.0 / (double(a.n) * v[most]), 2e-5) << "[" << c.name << "]";

    const auto run = run_informe(dir, {"caso.txt"});
    ASSERT_EQ(run.status, 0) << "[" << c.name << "] " << run.err;
    char efficiency[64];
    // Only the start of the line is built, as the text after the percentage changes with the row.
    // The number comes from a.efficiency and not from the model, so a last digit near a rounding
    // limit cannot differ.
    std::snprintf(efficiency, sizeof efficiency, "Eficiencia de la cadena:    %.2f %%",
                  100.0 * a.efficiency);
    EXPECT_NE(run.out.find(efficiency), std::string::npos) << "[" << c.name << "]\n" << run.out;
    // Insulator k lies between nodes k-1 and k, with node 0 at earth: 3 is printed as (nodos 2-3).
    EXPECT_NE(run.out.find("Aislador mas solicitado:    " + std::to_string(c.most) + " (nodos " +
                           std::to_string(c.most - 1) + "-" + std::to_string(c.most) + ")"),
              std::string::npos)
        << "[" << c.name << "]\n"
        << run.out;
}

// The count of insulators is that of the inner nodes plus one, even where N is no integer: N =
// 10.7 has nine nodes and ten insulators, N = 1.5 has none and one. Tests are named by index
// because GoogleTest does not take spaces or signs in a name.
INSTANTIATE_TEST_SUITE_P(
    Strings, Stress,
    testing::Values(
        // A grading ring too strong near the conductor: the middle insulator carries the most.
        StressCase{"sobrecompensada", {1.0, 5.0, {0.1, 0.1, 0.1, 0.1}, {0.0, 0.05, 0.3, 0.9}}, 3},
        StressCase{"con conductor", {1.0, 6.0, {0.1, 0.1, 0.1, 0.1, 0.1}, {0.0, 0.02, 0.05, 0.15, 0.4}}, 6},
        StressCase{"nueve a tierra", {1.0, 9.0, std::vector<double>(8, 0.1), std::vector<double>(8, 0.0)}, 9},
        StressCase{"N = 10.7", {2.0, 10.7, std::vector<double>(9, 0.3), std::vector<double>(9, 0.05)}, 10},
        StressCase{"un aislador", {1.0, 1.5, {}, {}}, 1}),
    [](const testing::TestParamInfo<StressCase>& info) { return "row" + std::to_string(info.index); });

// Without stray capacitances each of the four insulators takes 1/4, so there is no single maximum:
// the one nearest earth is named and the next line gives the size of the tie.
TEST(Summary, EvenDivisionNamesTheFirstAndCountsTheTie) {
    TempDir dir;
    plovek_results(dir, "par", StringCase{1.0, 4.0, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}.data());
    const auto run = run_informe(dir, {"par.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains_line(run.out, "Aislador mas solicitado:    1 (nodos 0-1)  0.250000 pu = 25.00 %"))
        << run.out;
    EXPECT_TRUE(contains_line(run.out, "                            (la misma tension en 4 aisladores)"))
        << run.out;
    EXPECT_TRUE(contains_line(run.out, "Eficiencia de la cadena:    100.00 %  = 1 / (4 x 0.250000)"))
        << run.out;
}

TEST(Summary, LineToEarthVoltageGivesEveryInsulatorInKilovolts) {
    TempDir dir;
    plovek_results(dir, "m02", earth_only.data());
    const auto run = run_informe(dir, {"m02.txt", "--kv", "66.4"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains_line(run.out, "Tension fase-tierra:        66.400 kV")) << run.out;
    // The kilovolts come from the unrounded share: 0.427083 x 66.4 = 28.358, whereas the printed
    // 42.71 % would give 28.359.
    EXPECT_TRUE(contains_line(run.out,
                              "Aislador mas solicitado:    3 (nodos 2-3)  0.427083 pu = 42.71 % = 28.358 kV"))
        << run.out;
    // 0.260417, 0.312500 and 0.427083 of 66.4 kV.
    const char* rows[] = {
        "        1    0-1       0.260417     26.04     17.292",
        "        2    1-2       0.312500     31.25     20.750",
        "        3    2-3       0.427083     42.71     28.358",
    };
    for (const char* row : rows) EXPECT_TRUE(contains_line(run.out, row)) << "[" << row << "]\n" << run.out;
}

}  // namespace
