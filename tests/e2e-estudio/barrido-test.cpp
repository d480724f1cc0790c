// Whole runs of plovek-estudio's sweeps and of its runs of many cases: swept values as their
// decimals in every output, the line-to-line tension as a swept name, the refusal of a sweep of
// one tension with the option of the other, long cases written as they are computed, and
// memory that does not grow with the number of cases.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "e2e-estudio/estudio-run.h"
#include "support/child.h"

namespace {

using testing_support::TempDir;

using e2e::estudio;

std::vector<std::string> lineas(const std::string& texto) {
    std::istringstream in(texto);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// The files a run left in its directory, besides its captured output.
std::vector<std::string> archivos(const TempDir& dir) {
    std::vector<std::string> nombres;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string nombre = e.path().filename().string();
        if (nombre != ".stdout" && nombre != ".stderr") nombres.push_back(nombre);
    }
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

const std::vector<std::string> nueve{"--aisladores", "9", "--C", "40", "--m", "0.1", "--kv", "127"};

std::vector<std::string> con(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 0:0.7:0.1 is 0, 0.1, ..., 0.7 in the summary, the JSON, the table's column and the text, as
// written, not the sums of binary fractions (0.30000000000000004).
TEST(Barrido, SweptValuesAreTheDecimalsOfTheRangeInEveryOutput) {
    TempDir dir;
    const std::vector<std::string> esperados{"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"};

    const auto r = estudio(dir, con(nueve, {"--barrido", "m=0:0.7:0.1", "--resumen", "--csv", "t.csv"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto resumen = lineas(r.out);
    ASSERT_EQ(resumen.size(), 9u) << r.out;
    for (std::size_t i = 0; i < esperados.size(); ++i) {
        EXPECT_TRUE(resumen[i + 1].starts_with("caso;" + esperados[i] + ";")) << resumen[i + 1];
    }
    const auto tabla = lineas(dir.read("t.csv"));
    ASSERT_EQ(tabla.size(), 1 + 8 * 9u);
    for (std::size_t i = 0; i < esperados.size(); ++i) {
        for (std::size_t k = 0; k < 9; ++k) {
            const std::string& fila = tabla[1 + 9 * i + k];
            EXPECT_TRUE(fila.ends_with(";" + esperados[i])) << fila;
        }
    }

    const auto json = estudio(dir, con(nueve, {"--barrido", "m=0:0.7:0.1", "--json", "--resumen"}));
    ASSERT_EQ(json.status, 0) << json.err;
    const auto objetos = lineas(json.out);
    ASSERT_EQ(objetos.size(), 8u);
    for (std::size_t i = 0; i < esperados.size(); ++i) {
        EXPECT_NE(objetos[i].find("\"barrido\":{\"m\":" + esperados[i] + "}"), std::string::npos) << objetos[i];
    }

    const auto texto = estudio(dir, con(nueve, {"--barrido", "CT=0.001:0.004:0.001"}));
    ASSERT_EQ(texto.status, 0) << texto.err;
    for (const char* v : {"0.001", "0.002", "0.003", "0.004"}) {
        EXPECT_NE(texto.out.find("Barrido:                    CT = " + std::string(v) + "\n"), std::string::npos) << v;
    }
    EXPECT_EQ(texto.out.find("0000000"), std::string::npos);
}

// kv_linea sweeps the line-to-line tension: the line-to-earth one is it divided by the square
// root of 3, and the sweep names the values as given.
TEST(Barrido, KvLineaSweepsTheLineToLineTension) {
    TempDir dir;
    dir.write("linea.toml", "aisladores = 9\nC = 40\nm = 0.1\ntension_linea_kv = 220\n");
    const auto r = estudio(dir, {"linea.toml", "--barrido", "kv_linea=220:400:180", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto objetos = lineas(r.out);
    ASSERT_EQ(objetos.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto o = nlohmann::json::parse(objetos[i]);
        const double linea = i == 0 ? 220.0 : 400.0;
        EXPECT_EQ(o["barrido"]["kv_linea"], linea);
        EXPECT_EQ(o["tension_fase_tierra_kv"].get<double>(), linea / std::sqrt(3.0));
        EXPECT_EQ(o["tension_kv"][8].get<double>(), o["tension_pu"][8].get<double>() * (linea / std::sqrt(3.0)));
    }
    const auto resumen = estudio(dir, {"linea.toml", "--barrido", "kv_linea=400:400:1", "--resumen"});
    ASSERT_EQ(resumen.status, 0) << resumen.err;
    EXPECT_TRUE(resumen.out.starts_with("caso;kv_linea;eficiencia;aislador;tension_pu;tension_kv\nlinea;400;"))
        << resumen.out;
}

// A sweep of one kind of tension with the option of the other would lose the option unseen: it
// is a usage error, and nothing is written.
TEST(Barrido, ATensionSweptWithTheOptionOfTheOtherKindIsRefused) {
    struct Fila {
        std::vector<std::string> argumentos;
        std::string error;
    };
    const std::vector<std::string> caso{"--aisladores", "9", "--C", "40", "--m", "0.1"};
    const Fila filas[] = {
        {con(caso, {"--kv-linea", "400", "--barrido", "kv=100:200:100"}),
         "--kv-linea: no puede darse con --barrido kv, que barre la tension fase-tierra (barra kv_linea)"},
        {con(caso, {"--barrido", "kv_linea=300:400:100", "--kv", "230"}),
         "--kv: no puede darse con --barrido kv_linea, que barre la tension entre fases (barra kv)"},
        {con(caso, {"--barrido", "kv_linea=300:400:100", "--barrido", "kv=100:200:100"}),
         "--barrido: kv y kv_linea no pueden barrerse a la vez: son la misma tension, fase-tierra y entre fases"},
        {con(caso, {"--barrido", "kv_linea=0:400:100"}), "--barrido: kv_linea=0:400:100: kv_linea debe ser mayor que 0"},
        {con(caso, {"--barrido", "m=0:1:0.1000000000000000001"}),
         "--barrido: m=0:1:0.1000000000000000001: INICIO, FIN y PASO admiten a lo sumo 18 cifras significativas"},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        const auto r = estudio(dir, con(f.argumentos, {"--csv", "t.csv"}));
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(r.err.starts_with("plovek-estudio: " + f.error + "\n")) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(archivos(dir), std::vector<std::string>{});
    }
    // The same kind of tension is no conflict: the swept value replaces the option's.
    TempDir dir;
    const auto r = estudio(dir, con(caso, {"--kv", "127", "--barrido", "kv=100:100:1", "--json", "--resumen"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["tension_fase_tierra_kv"], 100);
}

// Cases long enough to be written in blocks as they are formatted, in a sweep beside shorter
// ones, give the same bytes as the same cases run one by one.
TEST(Barrido, LongCasesOfASweepAreTheCasesRunAlone) {
    TempDir dir;
    const std::vector<std::string> base{"--C", "40", "--m", "0.01", "--kv", "127"};
    const auto r = estudio(dir, con(base, {"--aisladores", "2", "--barrido", "aisladores=16380:16390:5", "--csv", "t.csv"}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string texto, tabla;
    for (const char* n : {"16380", "16385", "16390"}) {
        const auto uno = estudio(dir, con(base, {"--aisladores", n, "--csv", std::string("uno-") + n + ".csv"}));
        ASSERT_EQ(uno.status, 0) << uno.err;
        texto += (texto.empty() ? "" : "\n") + uno.out;
        const std::string filas = dir.read(std::string("uno-") + n + ".csv");
        std::istringstream in(filas.substr(filas.find('\n') + 1));
        for (std::string l; std::getline(in, l);) tabla += l + ";" + n + "\n";
    }
    std::string sin_barrido;
    for (const std::string& l : lineas(r.out)) {
        if (!l.starts_with("Barrido:")) sin_barrido += l + "\n";
    }
    EXPECT_TRUE(sin_barrido == texto);  // tens of megabytes: not printed
    const std::string barrida = dir.read("t.csv");
    EXPECT_EQ(barrida.substr(0, barrida.find('\n')), "caso;aislador;tension_pu;potencial_pu;tension_kv;aisladores");
    EXPECT_TRUE(barrida.substr(barrida.find('\n') + 1) == tabla);
}

// A study that does not fit a later case is found before anything is written.
TEST(Barrido, ARefusedCaseAfterOthersWritesNothing) {
    TempDir dir;
    dir.write("a.toml", "aisladores = 9\nC = 40\nm = 0.1\n");
    dir.write("b.toml", "aisladores = 3\nC = 40\nm = 0.1\n");
    dir.write("t.csv", "viejo\n");
    const auto r = estudio(dir, {"a.toml", "a.toml", "b.toml", "--fallado", "5", "--csv", "t.csv", "--svg", "g.svg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plovek-estudio: b.toml: --fallado: el aislador 5 no existe: la cadena tiene los aisladores 1 a 3\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("t.csv"), "viejo\n");
    EXPECT_EQ(archivos(dir), (std::vector<std::string>{"a.toml", "b.toml", "t.csv"}));
}

// The cases are written as they are computed; when standard output fails on the way, the run
// ends with status 1 and the table and the chart it was making leave the old files as they were.
TEST(Barrido, AFailingOutputLeavesTheOldFiles) {
    TempDir dir;
    dir.write("a.toml", "aisladores = 2000\nC = 40\nm = 0.1\n");
    dir.write("t.csv", "viejo\n");
    dir.write("g.svg", "<svg/>\n");
    testing_support::ChildOptions opciones;
    opciones.executable = PLOVEK_ESTUDIO_EXE;
    opciones.arguments = {"a.toml", "a.toml", "--csv", "t.csv", "--svg", "g.svg"};
    opciones.prepare = [] { dup2(open("/dev/full", O_WRONLY), 1); };
    const auto r = testing_support::run_child(dir, opciones);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plovek-estudio: (salida estandar): no se puede escribir: no queda espacio en el disco\n");
    EXPECT_EQ(dir.read("t.csv"), "viejo\n");
    EXPECT_EQ(dir.read("g.svg"), "<svg/>\n");
    EXPECT_EQ(archivos(dir), (std::vector<std::string>{"a.toml", "g.svg", "t.csv"}));
}

// Eight cases of a million insulators need about the memory of one: the run fits in an address
// space that could not hold the results of them all (each takes some 60 MB).
TEST(Barrido, ManyLongCasesFitInTheMemoryOfOne) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit the test sets";
#endif
    TempDir dir;
    std::vector<std::string> argumentos;
    for (int i = 1; i <= 8; ++i) {
        const std::string nombre = "c" + std::to_string(i) + ".toml";
        dir.write(nombre, "aisladores = 1000000\nC = 40\nm = 0.01\ntension_kv = 127\n");
        argumentos.push_back(nombre);
    }
    argumentos.push_back("--resumen");
    testing_support::ChildOptions opciones;
    opciones.executable = PLOVEK_ESTUDIO_EXE;
    opciones.arguments = argumentos;
    opciones.prepare = [] {
        const rlimit limite{400u << 20, 400u << 20};
        setrlimit(RLIMIT_AS, &limite);
    };
    const auto r = testing_support::run_child(dir, opciones);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto l = lineas(r.out);
    ASSERT_EQ(l.size(), 9u) << r.out;
    EXPECT_EQ(l[0], "caso;eficiencia;aislador;tension_pu;tension_kv");
    for (int i = 1; i <= 8; ++i) EXPECT_TRUE(l[i].starts_with("c" + std::to_string(i) + ";")) << l[i];
}

}  // namespace
