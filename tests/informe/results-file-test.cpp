// The reading of a results file: what plovek writes is taken field by field, and a file that
// is cut short, altered or not a results file at all is refused with its line and exit status 1.
#include <gtest/gtest.h>

#include <functional>

#include "informe/results-file.h"
#include "support/informe-run.h"

namespace {

using testing_support::lines_of;
using testing_support::plovek_results;
using testing_support::run_informe;
using testing_support::StringCase;
using testing_support::TempDir;

// Six insulators with capacitances to earth and to the conductor: 10 header records, 5 echo
// records (lines 11 to 15), 3 heading records and 6 rows (lines 19 to 24).
const StringCase six{1.0, 6.0, {0.1, 0.1, 0.1, 0.1, 0.1}, {0.0, 0.02, 0.05, 0.15, 0.4}};

// The files that plovek writes for the cases the refusals start from, made once.
struct Sources {
    // data is the input of plovek that gives complete; the other three are listings, held as text
    // so that nothing depends on the temporary directory afterwards.
    std::string data, complete, ended_early, too_large;
};

const Sources& sources() {
    // The static is filled at the first call and shared by later ones, so plovek runs once for
    // each listing in a test process.
    static const Sources s = [] {
        TempDir dir;
        Sources s;
        s.data = six.data();
        s.complete = plovek_results(dir, "seis", s.data);
        // N asks for five node records; the data file holds two.
        s.ended_early = plovek_results(dir, "corto", "1.0 6.0\n0.1 0.0\n0.1 0.0\n");
        // With five decimals 123456 takes 12 characters and the field has 10, so the listing shows
        // asterisks in place of CA.
        s.too_large = plovek_results(dir, "grande", "123456.0 3.0\n1.0 0.0\n1.0 0.0\n");
        return s;
    }();
    return s;
}

// The terminator follows the last record too. The "\n" form serves for data files and for the
// listing that must be refused for its line ends.
std::string records(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

// The complete file with record `line` (from 1) changed by `change`.
std::string with_record(int line, const std::function<std::string(std::string)>& change) {
    // lines is a fresh copy, so the shared listing stays intact for the other rows. The record
    // number counts from 1, as in the messages, and must exist in the listing.
    auto lines = lines_of(sources().complete);
    lines[line - 1] = change(lines[line - 1]);
    return records(lines);
}

// A plain number of the listing, with a zero before a bare point.
std::string normalised(std::string t) {
    if (t.starts_with("-.")) return "-0" + t.substr(1);
    if (t.starts_with(".")) return "0" + t;
    return t;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::size_t i = 0;
    // At the last word end is npos: substr takes the rest of the line, and the next search from
    // npos finds nothing and ends the loop.
    while ((i = line.find_first_not_of(' ', i)) != std::string::npos) {
        const std::size_t end = line.find(' ', i);
        w.push_back(line.substr(i, end - i));
        i = end;
    }
    return w;
}

TEST(ResultsFile, EveryFieldIsTakenAsPlovekWroteIt) {
    const std::string& file = sources().complete;
    const informe::Results r = informe::read_results(file);
    const auto lines = lines_of(file);
    EXPECT_EQ(r.CA.text, "1.00000");
    EXPECT_EQ(r.N.text, "6.00000");
    ASSERT_EQ(r.NN, 5);
    ASSERT_EQ(r.nodes.size(), 5u);
    ASSERT_EQ(r.insulators.size(), 6u);
    for (int k = 1; k <= 5; ++k) {
        const auto w = words(lines[10 + k - 1]);
        EXPECT_EQ(r.nodes[k - 1].CT.text, normalised(w[0])) << "echo [" << k << "]";
        EXPECT_EQ(r.nodes[k - 1].CC.text, normalised(w[1])) << "echo [" << k << "]";
        // The CC values of the case have at most two decimals, so printing them with five loses
        // nothing and the parsed value can be held against the input itself.
        EXPECT_FLOAT_EQ(r.nodes[k - 1].CC.value, float(six.CC[k - 1])) << "echo [" << k << "]";
    }
    for (int i = 1; i <= 6; ++i) {
        const auto w = words(lines[18 + i - 1]);
        const informe::Insulator& ins = r.insulators[i - 1];
        EXPECT_EQ(std::to_string(ins.number), w[0]) << "row [" << i << "]";
        EXPECT_EQ(ins.potential.text, normalised(w[1])) << "row [" << i << "]";
        EXPECT_EQ(std::to_string(ins.lower), w[2]) << "row [" << i << "]";
        EXPECT_EQ(std::to_string(ins.upper), w[3]) << "row [" << i << "]";
        EXPECT_EQ(ins.voltage.text, normalised(w[4])) << "row [" << i << "]";
        // The voltage is computed by plovek, so there is no input to compare with; the number
        // printed in the row is the reference.
        EXPECT_FLOAT_EQ(ins.voltage.value, std::stof(w[4])) << "row [" << i << "]";
    }
}

// Results that the reader must take although they look unusual.
struct Accepted {
    const char* name;
    // Input for plovek, not a listing: the test has plovek make the results from it.
    std::string data;
    int NN;
    // The text after the reader has put a zero before a bare point.
    std::string first_voltage;
};

void PrintTo(const Accepted& c, std::ostream* os) { *os << c.name; }

class Accepts : public testing::TestWithParam<Accepted> {};

TEST_P(Accepts, UnusualButCompleteResults) {
    const Accepted& c = GetParam();
    TempDir dir;
    const informe::Results r = informe::read_results(plovek_results(dir, "caso", c.data));
    EXPECT_EQ(r.NN, c.NN) << "[" << c.name << "]";
    // A string with NN inner nodes has NN + 1 insulators, also when NN is 0.
    EXPECT_EQ(r.insulators.size(), std::size_t(c.NN + 1)) << "[" << c.name << "]";
    EXPECT_EQ(r.insulators.front().voltage.text, c.first_voltage) << "[" << c.name << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Listings, Accepts,
    testing::Values(
        // Negative potentials and voltages: "-.428571".
        Accepted{"negativos", "1 3\n0 -0.8\n0 0\n", 2, "-0.428571"},
        // N = 2.999999 is printed 3.00000, yet gives one inner node.
        Accepted{"N casi entero", "1 2.999999\n0 0\n", 1, "0.500000"},
        Accepted{"N = 10.7", "1 10.7\n" + records(std::vector<std::string>(9, "0 0"), "\n"), 9,
                 "0.100000"},
        Accepted{"un aislador", "1 1.5\n", 0, "1.000000"},
        Accepted{"24 nudos", "1 25.9\n" + records(std::vector<std::string>(24, "0 0"), "\n"), 24,
                 "0.040000"}),
    [](const testing::TestParamInfo<Accepted>& info) { return "row" + std::to_string(info.index); });

struct Refusal {
    const char* name;
    // A function and not a string, so plovek is run when a test asks for the bytes and not while
    // the list of cases is built.
    std::function<std::string()> bytes;
    int line;  // 0: the file as a whole
    const char* phrase;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Refuses : public testing::TestWithParam<Refusal> {};

TEST_P(Refuses, NamesTheFileTheLineAndWhatWasExpected) {
    const Refusal& c = GetParam();
    TempDir dir;
    dir.write("malo.txt", c.bytes());
    // Both output files are asked for, so the last check can show that a refused listing leaves
    // neither of them behind.
    const auto run = run_informe(dir, {"malo.txt", "--csv", "tabla.csv", "--svg", "grafico.svg"});
    EXPECT_EQ(run.status, 1) << "[" << c.name << "]";
    EXPECT_EQ(run.out, "") << "[" << c.name << "]";
    const std::string where = c.line > 0 ? "malo.txt:" + std::to_string(c.line) + ": " : "malo.txt: ";
    EXPECT_TRUE(run.err.starts_with("plovek-informe: " + where)) << "[" << c.name << "] " << run.err;
    EXPECT_NE(run.err.find(c.phrase), std::string::npos) << "[" << c.name << "] " << run.err;
    EXPECT_EQ(lines_of(run.err).size(), 1u) << "[" << c.name << "] " << run.err;
    EXPECT_FALSE(dir.exists("tabla.csv") || dir.exists("grafico.svg")) << "[" << c.name << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refuses,
    testing::Values(
        Refusal{"vacio", [] { return std::string(); }, 0, "el archivo esta vacio"},
        Refusal{"archivo de datos", [] { return sources().data; }, 1,
                "no es un archivo de resultados de plovek: se esperaba \" CALCULO DE LA "
                "REPARTICION DEL POTENCIAL EN UNA PLOVEK DE AISALADORES\" (parece un archivo de "
                "datos"},
        Refusal{"cortado tras una fila",
                [] {
                    auto lines = lines_of(sources().complete);
                    lines.pop_back();
                    return records(lines);
                },
                24, "fin del archivo: falta la fila 6 de 6 del listado; el archivo esta cortado"},
        Refusal{"cortado dentro de un registro",
                [] { return sources().complete.substr(0, sources().complete.size() - 12); }, 24,
                "el archivo termina dentro de este registro, sin CR LF"},
        Refusal{"cortado en el encabezado", [] { return sources().complete.substr(0, 300); }, 6,
                "el archivo termina dentro de este registro"},
        Refusal{"datos terminados antes", [] { return sources().ended_early; }, 13,
                "fin del archivo sin listado de resultados: hay 2 de los 5 registros de nodo que "
                "pide N = 6.00000; los datos del caso terminaron antes de tiempo"},
        Refusal{"copia de la pantalla, sin la columna 1",
                [] {
                    auto lines = lines_of(sources().complete);
                    for (auto& l : lines) l.erase(0, 1);
                    return records(lines);
                },
                1, "no es un archivo de resultados de plovek"},
        Refusal{"fin de registro LF", [] { return records(lines_of(sources().complete), "\n"); }, 1,
                "el registro termina en LF sin CR"},
        Refusal{"CA en asteriscos", [] { return sources().too_large; }, 4,
                "columnas 2-11: CA no cabe en F10.5 (asteriscos)"},
        Refusal{"N alterado",
                [] { return with_record(4, [](std::string l) { return l.replace(11, 10, "   8.00000"); }); },
                4, "N = 8.00000 pide 7 registros de nodo, y hay 5"},
        Refusal{"encabezado alterado",
                [] { return with_record(3, [](std::string l) { return l.replace(29, 10, "AISALADORE"); }); },
                3, "se esperaba el registro 3 del encabezado"},
        Refusal{"CT ilegible",
                [] { return with_record(12, [](std::string l) { return l.replace(1, 10, "   0,10000"); }); },
                12, "columnas 2-11: se esperaba CT en F10.5, no \"   0,10000\""},
        Refusal{"tension alterada",
                [] { return with_record(21, [](std::string l) { return l.replace(36, 10, "   .200000"); }); },
                21, "la tension 0.200000 del aislador 3 no es la diferencia de los potenciales"},
        Refusal{"filas fuera de orden",
                [] {
                    auto lines = lines_of(sources().complete);
                    std::swap(lines[19], lines[20]);
                    return records(lines);
                },
                20, "se esperaba el nodo 2 entre los nodos 1 y 2"},
        Refusal{"potencial del conductor",
                [] { return with_record(24, [](std::string l) { return l.replace(11, 10, "   .999999"); }); },
                24, "el nodo del conductor tiene potencial 1.000000"},
        Refusal{"listado que anuncia otra cuenta",
                [] { return with_record(16, [](std::string l) { return l.replace(45, 2, " 7"); }); },
                16, "el listado anuncia 7 nodos"},
        Refusal{"registro de mas", [] { return sources().complete + " FIN\r\n"; }, 25,
                "se esperaba el fin del archivo tras la ultima fila del listado"}),
    [](const testing::TestParamInfo<Refusal>& info) { return "row" + std::to_string(info.index); });

// The command line is correct here, so the status is 1 and not the 2 of a usage error. The message
// is compared whole, with the reason at its end.
TEST(ResultsFile, AFileThatCannotBeOpenedIsNamed) {
    TempDir dir;
    const auto run = run_informe(dir, {"no-existe.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "plovek-informe: no-existe.txt: no se puede leer: no existe\n");
}

}  // namespace
