// Whole runs of the studies of plovek-estudio: what each adds to the text, the JSON Lines, the
// table and the chart, a sweep streamed in order, and every refusal of a study with its message,
// its status and nothing written.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "e2e-estudio/estudio-run.h"
#include "support/child.h"

namespace {

using testing_support::ChildResult;
using testing_support::TempDir;

using e2e::estudio;

// Parses each line of the output as a JSON document of its own. A line that is not JSON, an empty
// one included, throws and fails the test. Empty output gives an empty vector, so callers take the
// first object with at(0), which then throws instead of reading past the end.
std::vector<nlohmann::json> objetos(const std::string& lineas) {
    std::istringstream in(lineas);
    std::vector<nlohmann::json> v;
    for (std::string l; std::getline(in, l);) v.push_back(nlohmann::json::parse(l));
    return v;
}

// The base case of many tests: nine insulators, so eight interior joints, with 127 kV across the
// string. The expected numbers below depend on it, for instance 0.5 pu printed as 63.5 kV.
const std::vector<std::string> nueve{"--aisladores", "9", "--C", "40", "--m", "0.1", "--kv", "127"};

// Takes the first list by value, so the shared base arguments stay unchanged from test to test.
// The additions go after the base, which leaves the options of the base first on the command line.
std::vector<std::string> con(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs one study after another in the same directory and checks the keys each adds to the JSON.
// The status is asserted before the output of a study is parsed, so a refusal shows its message
// and not a parse error.
TEST(Estudios, EachStudyAddsItsKeys) {
    TempDir dir;
    // A leak G in the case makes the voltages complex, which is why this run has an angle for each
    // of its three insulators.
    dir.write("fuga.toml", "aisladores = 3\nC = 40\nCT = 4\nG = [0.01, 0.02, 0.03]\nfrecuencia_hz = 60\n");
    const auto fuga = estudio(dir, {"fuga.toml", "--json"});
    ASSERT_EQ(fuga.status, 0) << fuga.err;
    const auto f = objetos(fuga.out).at(0);
    EXPECT_EQ(f["fase_grados"].size(), 3u);
    EXPECT_EQ(f["frecuencia_hz"], 60);

    const auto parcial = estudio(dir, con(nueve, {"--anillo-parcial", "3", "--json"}));
    ASSERT_EQ(parcial.status, 0) << parcial.err;
    const auto p = objetos(parcial.out).at(0);
    EXPECT_GT(p["anillo_X"].get<double>(), 0.0);  // pF, the case's unit
    // The ring is compared with the same string without it, both taken from one run, so the check
    // needs no expected figure.
    EXPECT_GT(p["eficiencia"].get<double>(), p["eficiencia_sin_anillo"].get<double>());

    // The failed insulators are given out of order on purpose: the JSON has to list them as given,
    // 9 and then 2, not sorted.
    const auto fallado = estudio(dir, con(nueve, {"--fallado", "9", "--fallado", "2", "--json"}));
    ASSERT_EQ(fallado.status, 0) << fallado.err;
    const auto k = objetos(fallado.out).at(0);
    EXPECT_EQ(k["fallados"], (std::vector<int>{9, 2}));
    // The arrays count from 0 and the insulators from 1, so index 8 is insulator 9 and index 1 is
    // insulator 2. Failed insulators stay in the array with 0, which keeps its size at 9.
    EXPECT_EQ(k["tension_pu"][8], 0.0);
    EXPECT_EQ(k["tension_pu"][1], 0.0);
    EXPECT_EQ(k["tension_pu"].size(), 9u);
    // This key describes the string before the failures, so it can name insulator 9 although that
    // one has failed here.
    EXPECT_EQ(k["mas_solicitado_sin_fallo"]["aislador"], 9);
    // Insulator 2 carries 0, the smallest value in the array, but a failed insulator must not be
    // named the least stressed.
    EXPECT_NE(k["menos_solicitado"]["aislador"], 2);
    // The efficiency still divides by the nine insulators of the string, not by the seven that
    // remain healthy.
    EXPECT_DOUBLE_EQ(k["eficiencia"].get<double>(), 1.0 / (9 * k["mas_solicitado"]["tension_pu"].get<double>()));

    // The case has no number of insulators, since the study looks for it. The voltage given is
    // that of the line: 220 / sqrt(3) is about 127.02 kV across the string, which the checks below
    // multiply by the share of the most stressed insulator.
    dir.write("para.toml", "C = 40\nm = 0.01\ntension_linea_kv = 220\n");
    const auto para = estudio(dir, {"para.toml", "--aisladores-para", "20", "--json"});
    ASSERT_EQ(para.status, 0) << para.err;
    const auto a = objetos(para.out).at(0);
    const int n = a["aisladores"];
    EXPECT_LE(a["mas_solicitado"]["tension_pu"].get<double>() * 220 / std::sqrt(3.0), 20.0);
    // One insulator fewer must exceed the 20 kV limit. Together with the check above this shows
    // that the search did not stop at a longer string than needed.
    const auto menos = estudio(dir, {"--C", "40", "--m", "0.01", "--kv-linea", "220", "--aisladores", std::to_string(n - 1), "--json"});
    EXPECT_GT(objetos(menos.out).at(0)["mas_solicitado"]["tension_pu"].get<double>() * 220 / std::sqrt(3.0), 20.0);
}

// Builds measurements from a known model and fits them, so the right answers are known beforehand:
// m = 0.07 and insulator 3 at zero.
TEST(Estudios, TheFitOfAMeasuredStringWithAZeroValueInsulator) {
    TempDir dir;
    // Measured on a string of m = 0.07 with insulator 3 short-circuited, from the same program.
    const auto medido = estudio(dir, {"--aisladores", "8", "--C", "40", "--m", "0.07", "--kv", "100", "--fallado", "3", "--json"});
    ASSERT_EQ(medido.status, 0) << medido.err;
    std::string medidas;
    // The object is kept in a variable because the loop below walks one of its arrays; looping
    // straight over the temporary would leave the loop with a destroyed object.
    const auto modelo = objetos(medido.out).at(0);
    // One measurement a line, from insulator 1 to 8. dump() writes enough digits to read back the
    // same double, so the measurements lose nothing on their way through the file.
    for (const auto& v : modelo["tension_kv"]) medidas += v.dump() + "\n";
    // The extra newline ends the file with a blank line, which must not be taken for a ninth
    // measurement.
    dir.write("medidas.txt", medidas + "\n");
    // The case starts from m = 0.2, far from the 0.07 behind the measurements, so finding 0.07
    // shows that the fit replaced the given value.
    const auto r = estudio(dir, {"--aisladores", "8", "--C", "40", "--m", "0.2", "--kv", "100", "--ajustar", "medidas.txt", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto o = objetos(r.out).at(0);
    EXPECT_NEAR(o["ajuste"]["m"].get<double>(), 0.07, 1e-6);
    EXPECT_EQ(o["ajuste"]["sospechosos"], std::vector<int>{3});
    EXPECT_LT(o["ajuste"]["residuo"].get<double>(), 1e-6);
    // CC is reported as fitted only when --ajustar-cc asks for it, and this run does not.
    EXPECT_FALSE(o["ajuste"].contains("CC"));
    // The suspects of the fit also count as failed insulators in the solved case, though no
    // --fallado was given.
    EXPECT_EQ(o["fallados"], std::vector<int>{3});
    const auto texto = estudio(dir, {"--aisladores", "8", "--C", "40", "--m", "0.2", "--kv", "100", "--ajustar", "medidas.txt", "--ajustar-cc"});
    ASSERT_EQ(texto.status, 0) << texto.err;
    EXPECT_NE(texto.out.find("Sospechosos (valor cero):   3\n"), std::string::npos) << texto.out;
}

// A standard output that fails in the middle of a sweep stops it: a message, status 1, and the
// table that was being written is not left behind.
TEST(Estudios, ASweepWhoseOutputFailsStopsAndLeavesNoTable) {
    TempDir dir;
    testing_support::ChildOptions opciones;
    opciones.executable = PLOVEK_ESTUDIO_EXE;
    // The sweep has 10001 cases and writes to two places at once, standard output and the table,
    // so the failure of the first has to clean up the second.
    opciones.arguments = con(nueve, {"--barrido", "m=0:1:0.0001", "--resumen", "--csv", "tabla.csv"});
    // On Linux each write to /dev/full fails with "no space left on device", which gives the error
    // in the expected message without filling a disk.
    opciones.prepare = [] { dup2(open("/dev/full", O_WRONLY), 1); };
    const auto r = testing_support::run_child(dir, opciones);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plovek-estudio: (salida estandar): no se puede escribir: no queda espacio en el disco\n");
    std::vector<std::string> nombres;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string nombre = e.path().filename().string();
        // The two captured streams are left out of the list. Anything else counts, so a partial
        // table under a temporary name would fail the test just as tabla.csv would.
        if (nombre != ".stdout" && nombre != ".stderr") nombres.push_back(nombre);
    }
    EXPECT_EQ(nombres, std::vector<std::string>{});
}

// At a terminal a sweep shows its progress on standard error, and ends the bar at 100 %.
TEST(Estudios, ASweepShowsItsProgressAtATerminal) {
    int terminal[2];
    // terminal[0] becomes the standard error of the child and terminal[1] is the end read here.
    if (!testing_support::open_terminal(terminal)) GTEST_SKIP() << "this host has no pseudo-terminal";
    TempDir dir;
    const pid_t pid = fork();
    // The child leaves through _exit, not exit, so that it does not run the exit handlers or flush
    // the buffers it copied from the test process. Status 126 means that chdir failed and 127 that
    // execv did; both fail the status check below.
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        // The summaries go to /dev/null, so the text read from the terminal holds what the program
        // wrote to standard error and nothing of its table.
        dup2(open("/dev/null", O_WRONLY), 1);
        dup2(terminal[0], 2);
        close(terminal[1]);
        const auto argumentos = con(nueve, {"--barrido", "m=0:1:0.001", "--resumen"});
        // The pointers refer to the strings in argumentos, which must live until execv. The
        // const_casts are there because execv takes char* const[], and the list has to end in a
        // null pointer.
        std::vector<char*> argv{const_cast<char*>(PLOVEK_ESTUDIO_EXE)};
        for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PLOVEK_ESTUDIO_EXE, argv.data());
        _exit(127);
    }
    // The parent drops its copy of the end given to the child, so that the terminal has no writer
    // left in this process once the child has ended.
    close(terminal[0]);
    int estado = 0;
    waitpid(pid, &estado, 0);
    // What the terminal received, read without waiting once the program has ended.
    fcntl(terminal[1], F_SETFL, O_NONBLOCK);
    std::string visto;
    char bloque[4096];
    // The loop stops at 0 and at -1 alike. With the writer gone and the descriptor non-blocking,
    // running out of data is reported in one of these ways and never waits.
    for (ssize_t n; (n = read(terminal[1], bloque, sizeof bloque)) > 0;) visto.append(bloque, std::size_t(n));
    close(terminal[1]);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    EXPECT_NE(visto.find("barrido ["), std::string::npos) << visto;
    // Both ends of the range count: from 0 to 1 in steps of 0.001 there are 1001 values, not 1000.
    EXPECT_NE(visto.find("] 100 % (1001 de 1001 casos)"), std::string::npos) << visto;
}

// Two sweeps combine into 3 x 2 = 6 cases, and the one given last changes fastest: (0, 2), (0, 4),
// (0.1, 2), (0.1, 4), (0.2, 2), (0.2, 4).
TEST(Estudios, ASweepInOrderAsSummaryTableAndJson) {
    TempDir dir;
    // The swept values take the place of the 0.1 and the 9 already in the base arguments; this is
    // not refused as giving an option twice.
    const auto r = estudio(dir, con(nueve, {"--barrido", "m=0:0.2:0.1", "--barrido", "aisladores=2:4:2", "--resumen",
                                            "--csv", "tabla.csv"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress bar when standard error is no terminal
    std::istringstream lineas(r.out);
    std::vector<std::string> l;
    for (std::string s; std::getline(lineas, s);) l.push_back(s);
    // The heading and six cases. With the heading at index 0, index 4 is the fourth case, m = 0.1
    // with 4 insulators, and index 6 is the last.
    ASSERT_EQ(l.size(), 7u) << r.out;
    EXPECT_EQ(l[0], "caso;m;aisladores;eficiencia;aislador;tension_pu;tension_kv");
    // With m = 0 two insulators share equally: efficiency 1, 0.5 pu each and 127 / 2 = 63.5 kV.
    // The tie is given to insulator 1.
    EXPECT_EQ(l[1], "caso;0;2;1;1;0.5;63.5");
    EXPECT_TRUE(l[4].starts_with("caso;0.1;4;")) << l[4];
    EXPECT_TRUE(l[6].starts_with("caso;0.2;4;")) << l[6];
    const std::string tabla = dir.read("tabla.csv");
    EXPECT_TRUE(tabla.starts_with("caso;aislador;tension_pu;potencial_pu;tension_kv;m;aisladores\ncaso;1;0.5;0.5;63.5;0;2\n"))
        << tabla;
    // The table has one row per insulator, not per case: for each of three values of m, 2 rows and
    // then 4, so 18 rows and the heading make 19 lines.
    EXPECT_EQ(std::count(tabla.begin(), tabla.end(), '\n'), 1 + 3 * (2 + 4));

    const auto json = estudio(dir, con(nueve, {"--barrido", "C=10:40:10", "--json", "--resumen"}));
    ASSERT_EQ(json.status, 0) << json.err;
    const auto o = objetos(json.out);
    ASSERT_EQ(o.size(), 4u);
    // The values are 10, 20, 30 and 40, with the end included, so the last object is that of C =
    // 40.
    EXPECT_EQ(o[3]["barrido"]["C"], 40);
    // With --resumen the JSON leaves out the arrays with a value per insulator and keeps the
    // summary keys.
    EXPECT_FALSE(o[3].contains("tension_pu"));
    EXPECT_EQ(o[0]["eficiencia"], o[3]["eficiencia"]);  // m fixed: C alone does not change the share

    // Many chunks on many threads: still in order.
    const auto largo = estudio(dir, con(nueve, {"--barrido", "aisladores=1:3000:1", "--resumen"}));
    ASSERT_EQ(largo.status, 0) << largo.err;
    std::istringstream todas(largo.out);
    std::string s;
    std::getline(todas, s);
    // The semicolon after the number matters: without it the row of 10 would also pass for that of
    // 1. A row lost, repeated or out of place shows at the first n that does not match.
    for (int n = 1; n <= 3000; ++n) {
        ASSERT_TRUE(std::getline(todas, s));
        ASSERT_TRUE(s.starts_with("caso;" + std::to_string(n) + ";")) << s;
    }
}

// A ring whose unrealisable joints (given CC = 0) leave the string worse than no ring: the
// efficiency without the ring is given, and a warning says so in the text and on standard error.
// The ring's efficiency is that of the case solved with the ring's CC as given values.
TEST(Estudios, ARingWorseThanNoneSaysSo) {
    TempDir dir;
    // At joint 1 the jump from C = 1 to C = 3 gives CC = (0.1 + 1 - 3) / 4 = -0.475, which no
    // capacitor can provide, so the ring takes 0 there.
    dir.write("anillo.toml", "aisladores = 5\nunidad = \"pu\"\nC = [1, 3, 3, 3, 3]\nCT = 0.1\n");
    const auto json = estudio(dir, {"anillo.toml", "--anillo", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const std::string aviso =
        "plovek-estudio: aviso: anillo.toml: --anillo: el anillo realizable (CC = 0 en los nudos 1) da una eficiencia "
        "de 51.47 %, menor que la de la cadena sin anillo, 55.94 %\n";
    // The whole of standard error is compared, so the warning must come once and alone. The status
    // stays 0: a poor ring is a result, not a refusal.
    EXPECT_EQ(json.err, aviso);
    const auto o = objetos(json.out).at(0);
    const auto sin = objetos(estudio(dir, {"anillo.toml", "--json"}).out).at(0);
    EXPECT_EQ(o["eficiencia_sin_anillo"].get<double>(), sin["eficiencia"].get<double>());
    EXPECT_EQ(o["anillo_realizable"], false);
    // CC(k) = (k CT + C(k) - C(k+1)) / (n - k): negative at joint 1, then 0.2/3, 0.3/2, 0.4/1.
    EXPECT_TRUE(o["anillo_CC"][0].is_null());
    EXPECT_EQ(o["anillo_CC"][3].get<double>(), 0.4);
    // Writes the ring back as the given CC of an ordinary case, with 0 at joint 1, where the JSON
    // has null. The other values are copied as printed, so the solver gets the same doubles and
    // the efficiencies below can be compared exactly, without a tolerance.
    dir.write("con-cc.toml", "aisladores = 5\nunidad = \"pu\"\nC = [1, 3, 3, 3, 3]\nCT = 0.1\nCC = [0, " +
                                 o["anillo_CC"][1].dump() + ", " + o["anillo_CC"][2].dump() + ", 0.4]\n");
    const auto dado = objetos(estudio(dir, {"con-cc.toml", "--json"}).out).at(0);
    EXPECT_EQ(o["eficiencia"].get<double>(), dado["eficiencia"].get<double>());
    EXPECT_LT(o["eficiencia"].get<double>(), o["eficiencia_sin_anillo"].get<double>());

    const auto texto = estudio(dir, {"anillo.toml", "--anillo"});
    EXPECT_EQ(texto.err, aviso);
    EXPECT_NE(texto.out.find("Eficiencia sin anillo:      55.94 %\n"), std::string::npos) << texto.out;
    EXPECT_NE(texto.out.find("Aviso:                      el anillo realizable (CC = 0 en los nudos 1) da una "
                             "eficiencia de 51.47 %, menor que la de la cadena sin anillo, 55.94 %\n"),
              std::string::npos)
        << texto.out;

    // A ring realisable at every joint gives 1/n to each: no warning, and still the efficiency
    // without it.
    const auto bueno = estudio(dir, con(nueve, {"--anillo", "--json"}));
    ASSERT_EQ(bueno.status, 0) << bueno.err;
    EXPECT_EQ(bueno.err, "");
    const auto b = objetos(bueno.out).at(0);
    EXPECT_EQ(b["eficiencia_sin_anillo"].get<double>(), objetos(estudio(dir, con(nueve, {"--json"})).out).at(0)["eficiencia"].get<double>());
    // With 1/9 on each insulator the efficiency is 1 / (9 x 1/9) = 1, up to the rounding of the
    // solve.
    EXPECT_NEAR(b["eficiencia"].get<double>(), 1.0, 1e-12);
}

// A ring unrealisable at more joints than a line lists says how many and names the first ten;
// ten or fewer are each named. With C(k) = k and no CT, CC(k) = (C(k) - C(k+1)) / (n - k) is
// negative at every joint; the JSON names each.
TEST(Estudios, ARingUnrealisableAtManyJointsSaysHowManyAndTheFirst) {
    struct Fila {
        int n;
        std::string estado;
    };
    // A string of n insulators has n - 1 joints. The rows sit on either side of the limit of ten:
    // 12 joints are counted and cut short, while exactly 10 are still listed in full.
    const Fila filas[] = {
        {13, "no realizable en 12 nudos, los primeros 1, 2, 3, 4, 5, 6, 7, 8, 9, 10: toman CC = 0 (CC en pu)"},
        {11, "no realizable en los nudos 1, 2, 3, 4, 5, 6, 7, 8, 9, 10: toman CC = 0 (CC en pu)"},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        std::string C;
        // Writes "1, 2, ..., n". Each step of C is then -1 and CC(k) = -1 / (n - k): for n = 13
        // that runs from -1/12 at joint 1 to -1 at joint 12.
        for (int k = 1; k <= f.n; ++k) C += (k > 1 ? ", " : "") + std::to_string(k);
        dir.write("anillo.toml", "unidad = \"pu\"\naisladores = " + std::to_string(f.n) + "\nC = [" + C + "]\nCT = 0\n");
        const auto texto = estudio(dir, {"anillo.toml", "--anillo"});
        ASSERT_EQ(texto.status, 0) << texto.err;
        // The newline at each end makes the match a whole line, so text added after the list of
        // joints would fail it.
        EXPECT_NE(texto.out.find("\nAnillo de guarda:           " + f.estado + "\n"), std::string::npos) << texto.out;
        const auto o = objetos(estudio(dir, {"anillo.toml", "--anillo", "--json"}).out).at(0);
        ASSERT_EQ(o["anillo_CC"].size(), static_cast<std::size_t>(f.n - 1));
        for (const auto& cc : o["anillo_CC"]) EXPECT_TRUE(cc.is_null()) << o;
    }
}

// With capacitance to the conductor and none to earth the most stressed insulator is the one at
// earth, which a ring near the conductor only loads more: X is 0 and the run says so.
TEST(Estudios, APartialRingThatCannotHelpIsZeroAndSaysSo) {
    TempDir dir;
    // CT = 0 with CC = 2 turns the usual string round: the load gathers at the earth end, out of
    // reach of a ring on the last 3 joints.
    const std::vector<std::string> caso{"--aisladores", "9", "--C", "40", "--CT", "0", "--CC", "2", "--anillo-parcial", "3"};
    const std::string aviso =
        "plovek-estudio: aviso: --anillo-parcial: ningun anillo en los 3 nudos mas cercanos al conductor alivia al "
        "aislador mas solicitado: X = 0\n";
    const auto json = estudio(dir, con(caso, {"--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, aviso);
    const auto o = objetos(json.out).at(0);
    // Compared as text, since 0.0 or -0.0 would be equal to 0 as numbers but print differently.
    EXPECT_EQ(o["anillo_X"].dump(), "0");
    // With X = 0 the string is the one without a ring, so the two efficiencies must be identical,
    // not merely close.
    EXPECT_EQ(o["eficiencia"], o["eficiencia_sin_anillo"]);
    const auto texto = estudio(dir, caso);
    EXPECT_EQ(texto.err, aviso);
    EXPECT_NE(texto.out.find("Anillo parcial (X):         0 pF en los 3 nudos mas cercanos al conductor\n"), std::string::npos)
        << texto.out;
    EXPECT_NE(texto.out.find("Aviso:                      ningun anillo"), std::string::npos) << texto.out;
}

// The insulators for a limit say what they found: the limit and n, in the JSON and the text.
TEST(Estudios, InsulatorsForALimitSayWhatTheyFound) {
    TempDir dir;
    const std::vector<std::string> caso{"--C", "40", "--m", "0.01", "--kv-linea", "220", "--aisladores-para", "20"};
    const auto json = estudio(dir, con(caso, {"--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    const auto o = objetos(json.out).at(0);
    // Fixes the place as well as the content: the object is the last key of the line, and its
    // number of insulators must be the one solved in the rest of the JSON.
    EXPECT_TRUE(json.out.ends_with(",\"aisladores_para\":{\"kv_max\":20,\"aisladores\":" +
                                   std::to_string(o["aisladores"].get<int>()) + "}}\n"))
        << json.out;
    EXPECT_LE(o["mas_solicitado"]["tension_pu"].get<double>() * 220 / std::sqrt(3.0), 20.0);
    const auto texto = estudio(dir, caso);
    ASSERT_EQ(texto.status, 0) << texto.err;
    EXPECT_NE(texto.out.find("Aisladores para:            20 kV o menos en el mas solicitado, n = " +
                             std::to_string(o["aisladores"].get<int>()) + "\n"),
              std::string::npos)
        << texto.out;
}

// The table of a string whose potentials reverse: joint 1 pulled to the conductor, joint 2 to
// earth, V(1) = 121/143 and V(2) = 22/143. Insulator 2 takes 99/143 the wrong way: a mark and its
// line. With a little leakage its angle is -179.9993 degrees, which shows as 180.00.
TEST(Estudios, TheTableMarksReversedInsulatorsAndRoundsAnglesIntoTheHalfOpenRange) {
    TempDir dir;
    // The balance at the joints is 12 V(1) - V(2) = 10 and 12 V(2) - V(1) = 1, which gives the
    // values above. The three insulators take 121/143, -99/143 and 121/143, and these add up to 1.
    dir.write("sin-fuga.toml", "aisladores = 3\nunidad = \"pu\"\nC = 1\nCT = [0, 10]\nCC = [10, 0]\n");
    dir.write("fuga.toml", "aisladores = 3\nC = 1\nCT = [0, 10]\nCC = [10, 0]\nG = 1.1e-8\n");
    char fila[128];
    const auto sin_fuga = estudio(dir, {"sin-fuga.toml"});
    ASSERT_EQ(sin_fuga.status, 0) << sin_fuga.err;
    // The row shows the size of the voltage without its sign: 99/143 is 0.692308, or 69.23 %. The
    // asterisk alone tells that it is reversed.
    std::snprintf(fila, sizeof fila, "        2    1-2  %10.6f  %7.2f  *\n", 99.0 / 143.0, 9900.0 / 143.0);
    EXPECT_NE(sin_fuga.out.find(fila), std::string::npos) << sin_fuga.out;
    // The newline straight after the percentage checks that insulator 1 has no mark.
    std::snprintf(fila, sizeof fila, "        1    0-1  %10.6f  %7.2f\n", 121.0 / 143.0, 12100.0 / 143.0);
    EXPECT_NE(sin_fuga.out.find(fila), std::string::npos) << sin_fuga.out;
    const std::string nota = "* polaridad invertida: la tension del aislador se opone a la del conductor\n";
    EXPECT_TRUE(sin_fuga.out.ends_with(nota)) << sin_fuga.out;

    // With a leak the table has a column of angles. They are shown above -180 and up to 180, so
    // -179.9993, which would round to -180.00, has to come out as 180.00.
    const auto fuga = estudio(dir, {"fuga.toml"});
    ASSERT_EQ(fuga.status, 0) << fuga.err;
    EXPECT_NE(fuga.out.find("        2    1-2    0.692308    69.23    180.00  *\n"), std::string::npos) << fuga.out;
    EXPECT_EQ(fuga.out.find("-180.00"), std::string::npos) << fuga.out;
    EXPECT_TRUE(fuga.out.ends_with(nota)) << fuga.out;

    // An ordinary string must show neither the mark nor the note, so its text has no asterisk at
    // all.
    const auto derecha = estudio(dir, con(nueve, {}));
    EXPECT_EQ(derecha.out.find('*'), std::string::npos) << derecha.out;
}

// Every refusal of a study: its message, its status, and nothing written.
TEST(Estudios, Refusals) {
    struct Fila {
        std::vector<std::string> argumentos;
        int status;
        std::string error;
    };
    // In these rows status 2 goes with a mistake in the arguments themselves and status 1 with one
    // that depends on the case or the measurements: K = 9 is a good number, but a.toml has only
    // joints 1 to 8. Several rows sit just past a limit: 51 cases for a chart of 50, and 10000 x
    // 10001 = 100010000 cases, although neither sweep is too long by itself.
    const Fila filas[] = {
        {{"a.toml", "--anillo-parcial", "9"}, 1, "a.toml: --anillo-parcial: K debe estar entre 1 y 8 (los nudos interiores), no 9"},
        {{"a.toml", "--anillo-parcial", "x"}, 2, "--anillo-parcial: espera el numero de nudos K (un numero entero desde 1), no \"x\""},
        {{"fuga.toml", "--anillo"}, 1, "fuga.toml: --anillo: con fuga (G) no hay anillo capacitivo que iguale un reparto resistivo"},
        {{"a.toml", "--fallado", "10"}, 1, "a.toml: --fallado: el aislador 10 no existe: la cadena tiene los aisladores 1 a 9"},
        {{"a.toml", "--fallado", "0"}, 2, "--fallado: espera el aislador K (un numero entero desde 1), no \"0\""},
        {{"a.toml", "--fallado", "3", "--fallado", "3"}, 2, "--fallado: el aislador 3 se da mas de una vez"},
        {{"--aisladores", "2", "--C", "1", "--CT", "0", "--fallado", "1", "--fallado", "2"}, 1,
         "--fallado: no pueden fallar todos los aisladores de la cadena"},
        {{"a.toml", "--barrido", "C=1:2:0"}, 2, "--barrido: C=1:2:0: el PASO no puede ser 0"},
        {{"a.toml", "--barrido", "C=2:1:1"}, 2, "--barrido: C=2:1:1: el PASO debe llevar de INICIO a FIN: tiene el signo contrario"},
        {{"a.toml", "--barrido", "m=0:1:1e-9"}, 2, "--barrido: m=0:1:1e-9: da mas de 100000000 valores"},
        {{"a.toml", "--barrido", "C=1:10000:1", "--barrido", "m=0:1:0.0001"}, 2, "--barrido: da mas de 100000000 casos"},
        {{"a.toml", "--barrido", "G=1:2:1"}, 2,
         "--barrido: espera NOMBRE=INICIO:FIN:PASO con NOMBRE aisladores, m, C, CT, CC, kv o kv_linea, no \"G=1:2:1\""},
        {{"a.toml", "--barrido", "C=1:2"}, 2, "--barrido: espera NOMBRE=INICIO:FIN:PASO con tres numeros, no \"C=1:2\""},
        {{"a.toml", "--barrido", "aisladores=2:3:0.5"}, 2, "--barrido: aisladores=2:3:0.5: aisladores toma solo valores enteros"},
        {{"graduada.toml", "--barrido", "aisladores=2:3:1"}, 1,
         "graduada.toml: --barrido: aisladores no puede barrerse en un caso cuyos valores cambian a lo largo de la cadena"},
        {{"a.toml", "--barrido", "C=1:51:1", "--svg", "g.svg"}, 2, "--svg: el grafico admite a lo sumo 50 casos, no 51"},
        {{"a.toml", "--fallado", "1", "--anillo"}, 2, "--fallado: --anillo y --fallado no pueden darse a la vez"},
        {{"a.toml", "--aisladores-para", "20"}, 1,
         "a.toml: --aisladores-para: necesita la tension de la linea (--kv, --kv-linea, tension_kv o tension_linea_kv)"},
        {{"a.toml", "--aisladores-para", "5", "--kv", "127"}, 1,
         "a.toml: --aisladores-para: ninguna cadena de hasta 1000 aisladores deja al mas solicitado en 5 kV o menos: lo "
         "menos que se alcanza es 34.310 kV, con 46 aisladores"},
        {{"--aisladores", "9", "--C", "40", "--m", "0.1", "--kv", "127", "--aisladores-para", "40"}, 2,
         "--aisladores: no puede darse con --aisladores-para, que busca el numero de aisladores"},
        {{"graduada.toml", "--aisladores-para", "20", "--kv", "127"}, 1,
         "graduada.toml: --aisladores-para: necesita un unico valor de C, CT, CC y G para toda la cadena"},
        {{"a.toml", "--aisladores-para", "-1"}, 2, "--aisladores-para: espera una tension positiva en kV, no \"-1\""},
        {{"a.toml", "--ajustar", "corto.txt"}, 1, "corto.txt:3: hay 2 medidas para los 9 aisladores de la cadena"},
        {{"a.toml", "--ajustar", "malo.txt"}, 1, "malo.txt:2: se espera una tension medida (un numero no negativo), no \"1,5\""},
        {{"a.toml", "--ajustar", "largo.txt"}, 1, "largo.txt:10: hay mas medidas que los 9 aisladores de la cadena"},
        {{"a.toml", "--ajustar", "falta.txt"}, 1, "falta.txt: no se puede leer: no existe"},
        {{"dos.toml", "--ajustar", "corto.txt"}, 1, "dos.toml: --ajustar: el ajuste de m necesita al menos 3 aisladores, no 2"},
        {{"a.toml", "--ajustar-cc"}, 2, "--ajustar-cc: solo puede darse con --ajustar"},
        {{"a.toml", "--ajustar", "corto.txt", "--tolerancia", "150"}, 2, "--tolerancia: espera un porcentaje de 0 a 100, no \"150\""},
        {{"a.toml", "--ajustar", "corto.txt", "--csv", "corto.txt"}, 2, "--csv: corto.txt es el archivo de medidas"},
        {{"fuga.toml", "--unidad", "pu"}, 2, "--unidad: no puede darse con un CASO: el caso es el del archivo"},
        {{"--aisladores", "3", "--C", "1", "--CT", "0", "--unidad", "pu", "--G", "1"}, 2,
         "--G: no puede darse con la unidad pu: la fuga necesita capacitancias en faradios"},
    };
    for (const Fila& f : filas) {
        // A new directory for each row, so that a file written by one refusal cannot be blamed on
        // another.
        TempDir dir;
        dir.write("a.toml", "aisladores = 9\nC = 40\nm = 0.1\n");
        dir.write("dos.toml", "aisladores = 2\nC = 40\nm = 0.1\n");
        dir.write("fuga.toml", "aisladores = 3\nC = 40\nCT = 4\nG = 0.1\n");
        dir.write("graduada.toml", "aisladores = 3\nC = [40, 41, 42]\nCT = 4\n");
        dir.write("corto.txt", "1\n2\n");
        dir.write("malo.txt", "1\n1,5\n");
        dir.write("largo.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
        auto argumentos = f.argumentos;
        // Asks for a table and a chart in the rows that do not name their own, so that a refusal
        // coming too late would leave a file to be found.
        argumentos.insert(argumentos.end(), {"--csv", "t.csv"});
        // A row with its own --svg does not get a second one, which could be refused for a reason
        // other than the one tested.
        if (std::find(argumentos.begin(), argumentos.end(), "--svg") == argumentos.end()) {
            argumentos.insert(argumentos.end(), {"--svg", "g.svg"});
        }
        // A --csv of the row's own comes first and is the one kept: drop ours then.
        if (std::count(f.argumentos.begin(), f.argumentos.end(), "--csv")) argumentos.resize(f.argumentos.size());
        const auto r = estudio(dir, argumentos);
        EXPECT_EQ(r.status, f.status) << f.error << "\n" << r.err;
        // The message must be the whole first line of standard error, as the newline shows;
        // further lines may follow it.
        EXPECT_TRUE(r.err.starts_with("plovek-estudio: " + f.error + "\n")) << r.err;
        EXPECT_EQ(r.out, "") << f.error;
        EXPECT_FALSE(dir.exists("t.csv") || dir.exists("g.svg")) << f.error;
    }
}

}  // namespace
