// The command line of plovek-informe: help, version, the forms of an option, and the usage
// errors that end with exit status 2.
#include <gtest/gtest.h>

#include "informe/options.h"
#include "support/informe-run.h"

namespace {

using testing_support::lines_of;
using testing_support::plovek_results;
using testing_support::run_informe;
using testing_support::StringCase;
using testing_support::TempDir;

TEST(Options, HelpAndVersionGoToStandardOutput) {
    TempDir dir;
    const auto help = run_informe(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with(std::string(informe::usage_line))) << help.out;
    // Two spaces before the name and one after it ask for the option as an indented entry of the
    // list; a mention between single spaces does not match.
    for (const char* option : {"--kv", "--csv", "--svg", "--anillo", "--help", "--version"}) {
        EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << "[" << option << "]";
    }
    // x.txt is not in the directory, so status 0 shows that --version is answered without needing
    // the results file.
    const auto version = run_informe(dir, {"x.txt", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "plovek-informe (PLOVEK) 1.0\n");
}

TEST(Options, LongOptionsTakeTheirValueAfterAnEqualsSignOrAsTheNextArgument) {
    const informe::Options a = informe::parse_options({"--csv=t.csv", "r.txt", "--svg", "g.svg", "--kv", "132"});
    EXPECT_EQ(a.results, "r.txt");
    EXPECT_EQ(a.csv.value_or(""), "t.csv");
    EXPECT_EQ(a.svg.value_or(""), "g.svg");
    EXPECT_FALSE(a.anillo.has_value());
    // A missing value would give the 0.0 fallback and fail here, so one comparison covers both
    // presence and value.
    EXPECT_EQ(a.kv.value_or(0.0f), 132.0f);
    // After "--" an argument that begins with dashes is the results name, not an unknown option.
    const informe::Options b = informe::parse_options({"--anillo", "a.dat", "--", "--raro.txt"});
    EXPECT_EQ(b.results, "--raro.txt");
    EXPECT_EQ(b.anillo.value_or(""), "a.dat");
}

TEST(Options, ResultsFromStandardInputWithADash) {
    TempDir dir;
    // N = 3 gives two inner nodes, hence two values of CT and two of CC. The listing comes back as
    // text and is handed to run_informe as its standard input.
    const std::string results =
        plovek_results(dir, "caso", StringCase{1.0, 3.0, {0.2, 0.2}, {0.0, 0.0}}.data());
    const auto run = run_informe(dir, {"-"}, results);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines_of(run.out).front(), "Resultados de plovek: (entrada estandar)");
}

struct Misuse {
    std::vector<std::string> args;
    const char* phrase;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Misuse.
void PrintTo(const Misuse& c, std::ostream* os) {
    for (const auto& a : c.args) *os << "[" << a << "]";
}

class Usage : public testing::TestWithParam<Misuse> {};

TEST_P(Usage, EndsWithStatus2AndTheUsageLine) {
    const Misuse& c = GetParam();
    TempDir dir;
    // r.txt exists but is empty, and an empty results file is refused with status 1. Status 2
    // therefore shows that the command line is judged before the content of the file.
    dir.write("r.txt", "");
    const auto run = run_informe(dir, c.args);
    std::string args;
    for (const auto& a : c.args) args += " " + a;
    EXPECT_EQ(run.status, 2) << "[" << args << "]";
    EXPECT_EQ(run.out, "") << "[" << args << "]";
    EXPECT_EQ(run.err, "plovek-informe: " + std::string(c.phrase) + "\n" + std::string(informe::usage_line) +
                           "Para mas informacion: plovek-informe --help\n")
        << "[" << args << "]";
    EXPECT_FALSE(dir.exists("t.csv")) << "[" << args << "]";
}

// Some rows pin less obvious readings: -66 after --kv is its value and not an option, the number
// must use up the whole text (66kV fails), and t.csv and ./t.csv count as one file although
// spelled differently. Test names come from the index because GoogleTest names take just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Usage,
    testing::Values(Misuse{{}, "falta el archivo de resultados"},
                    Misuse{{"--csv", "t.csv"}, "falta el archivo de resultados"},
                    Misuse{{"r.txt", "--pdf", "x"}, "opcion desconocida: --pdf"},
                    Misuse{{"r.txt", "--csv"}, "falta el valor de --csv"},
                    Misuse{{"r.txt", "--svg="}, "el valor de --svg esta vacio"},
                    Misuse{{"r.txt", "otro.txt"}, "sobra el argumento \"otro.txt\": se lee un solo archivo de resultados"},
                    Misuse{{"r.txt", "--csv", "t.csv", "--csv", "u.csv"}, "--csv se da dos veces"},
                    Misuse{{"r.txt", "--kv", "alta"}, "--kv espera una tension positiva en kV, no \"alta\""},
                    Misuse{{"r.txt", "--kv", "-66"}, "--kv espera una tension positiva en kV, no \"-66\""},
                    Misuse{{"r.txt", "--kv=66kV"}, "--kv espera una tension positiva en kV, no \"66kV\""},
                    Misuse{{"r.txt", "--csv", "r.txt"}, "--csv r.txt es el propio archivo de resultados"},
                    Misuse{{"r.txt", "--csv", "t.csv", "--anillo", "./t.csv"},
                           "--csv y --anillo nombran el mismo archivo ./t.csv"}),
    [](const testing::TestParamInfo<Misuse>& info) { return "row" + std::to_string(info.index); });

}  // namespace
