// Whole runs of plovek-estudio: the results of case files and options on standard output and
// in files, byte for byte where the layout is fixed, and every refusal with its message, its
// status and nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "e2e/estudio-run.h"
#include "support/child.h"

namespace {

using testing_support::ChildResult;
using testing_support::TempDir;

using e2e::estudio;

// Reads a file of the source tree's examples directory in binary, so its line ends reach the
// test's copy unchanged. An example that cannot be opened gives an empty string here, not an
// error, and shows up only when a later check on the run fails.
std::string ejemplo(const std::string& nombre) {
    std::ifstream in(std::string(PLOVEK_SOURCE_DIR) + "/examples/" + nombre, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two insulators of 1 pu with 1 pu to earth at the joint: 3 V(1) = 1, so 1/3 and 2/3.
TEST(Estudio, TheTextOfACaseFromOptions) {
    TempDir dir;
    const auto r = estudio(dir, {"--aisladores", "2", "--C", "1", "--CT", "1", "--unidad", "pu",
                                 "--kv", "100", "--titulo", "dos"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The whole text is compared, column padding included. The efficiency is the uniform share
    // over the largest one: 0.5 / 0.666667 = 75 %. The kV column is the share times --kv: 0.666667
    // * 100 = 66.667.
    EXPECT_EQ(r.out,
              "Caso:                       dos\n"
              "Aisladores:                 2\n"
              "Tension fase-tierra:        100.000 kV\n"
              "Reparto uniforme:           1/2 = 0.500000 pu = 50.00 %\n"
              "Aislador mas solicitado:    2  0.666667 pu = 66.67 % = 66.667 kV\n"
              "Aislador menos solicitado:  1  0.333333 pu = 33.33 % = 33.333 kV\n"
              "Eficiencia de la cadena:    75.00 %\n"
              "\n"
              " aislador  nodos  tension pu        %          kV\n"
              "        1    0-1    0.333333    33.33      33.333\n"
              "        2    1-2    0.666667    66.67      66.667\n");
}

TEST(Estudio, SeveralCasesInOrderAsJsonLinesAndTheRingReSolved) {
    TempDir dir;
    for (const char* nombre : {"cadena-graduada.toml", "cadena-con-anillo.toml", "cadena-40.toml"}) {
        dir.write(nombre, ejemplo(nombre));
    }
    // Options stand between and after the case names on purpose: --json, the ring and the line
    // voltage must apply to all three cases, also to those named before them.
    const auto r = estudio(dir, {"cadena-graduada.toml", "cadena-con-anillo.toml", "--json", "cadena-40.toml",
                                 "--anillo", "--kv-linea", "400"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lineas(r.out);
    std::vector<nlohmann::json> objetos;
    // Each line must be a complete object by itself. The parser throws on anything else, which
    // fails the test.
    for (std::string linea; std::getline(lineas, linea);) objetos.push_back(nlohmann::json::parse(linea));
    // Fatal, because the loop below indexes three objects.
    ASSERT_EQ(objetos.size(), 3u);
    // The chain lengths in the order of the arguments; as they differ, results in another order
    // would fail the first check of the loop.
    const std::vector<int> n{12, 9, 40};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& o = objetos[i];
        EXPECT_EQ(o["aisladores"], n[i]);
        EXPECT_EQ(o["tension_pu"].size(), std::size_t(n[i]));
        // A chain of n insulators has n + 1 nodes, both ends counted, so 12 insulators give 13
        // potentials.
        EXPECT_EQ(o["potencial_pu"].size(), std::size_t(n[i] + 1));
        // The phase-to-earth voltage is the line voltage over the square root of 3: 400 kV gives
        // about 230.94 kV.
        EXPECT_NEAR(o["tension_fase_tierra_kv"].get<double>(), 400 / std::sqrt(3.0), 1e-12);
        EXPECT_EQ(o["anillo_realizable"], true);
        // With the ring the chain must be uniform, so each insulator takes 1/n: 1/12 = 0.0833 in
        // the first case, 1/40 = 0.025 in the last. That makes the efficiency exactly 1 but for
        // rounding.
        for (const auto& v : o["tension_pu"]) EXPECT_NEAR(v.get<double>(), 1.0 / n[i], 1e-13);
        EXPECT_NEAR(o["eficiencia"].get<double>(), 1.0, 1e-12);
    }
    EXPECT_EQ(objetos[0]["titulo"], "Cadena graduada de 12 aisladores, 132 kV");
}

// True when the shell finds the tool on the PATH. The name goes into the command as it stands, so
// pass a bare tool name.
bool hay(const std::string& herramienta) {
    return std::system(("command -v " + herramienta + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Estudio, TableAndChartFilesReplaceOldOnesWhole) {
    TempDir dir;
    // Without a titulo the table names the case after its file without the extension, hence the
    // row beginning "a;1;" expected below.
    dir.write("a.toml", "aisladores = 5\nC = 2\nm = 0.2\nunidad = \"nF\"\n");
    // The title carries characters that XML reserves: the CSV must show them as they are, while
    // the chart must still be well-formed XML.
    dir.write("b.toml", "titulo = \"graduada <b> & c\"\naisladores = 3\nC = [1, 2, 3]\nCT = 0.1\nunidad = \"pu\"\n");
    dir.write("tabla.csv", "antes");
    // An unusual mode, so that a replacement created with default permissions would be noticed.
    chmod(dir.file("tabla.csv").c_str(), 0640);
    const auto r = estudio(dir, {"a.toml", "b.toml", "--csv", "tabla.csv", "--svg", "grafico.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = dir.read("tabla.csv");
    EXPECT_TRUE(csv.starts_with("caso;aislador;tension_pu;potencial_pu;tension_kv\na;1;")) << csv;
    // One heading, five rows for a.toml and three for b.toml: nine line ends, the last row's
    // included.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 5 + 3);
    EXPECT_NE(csv.find("\ngraduada <b> & c;3;"), std::string::npos) << csv;
    struct stat st {};
    ASSERT_EQ(stat(dir.file("tabla.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A leftover name beginning with .tabla would mean that the new contents were not cleaned up
    // or moved into place.
    for (const auto& entrada : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_FALSE(entrada.path().filename().string().starts_with(".tabla")) << entrada.path();
    }
    // Skipped only here, after the table checks, so a failure among those still counts on a
    // machine without xmllint.
    if (!hay("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    EXPECT_EQ(std::system(("xmllint --noout " + dir.file("grafico.svg")).c_str()), 0);
}

TEST(Estudio, AFileThatCannotBeWrittenLeavesTheOldOneAndWritesNothingElse) {
    TempDir dir;
    dir.write("a.toml", "aisladores = 3\nC = 1\nCT = 0\n");
    std::filesystem::create_directory(dir.path() / "cerrada");
    dir.write("cerrada/tabla.csv", "antes");
    // Without write permission on the directory no new file can be made in it, although the old
    // table itself stays writable.
    chmod(dir.file("cerrada").c_str(), 0555);
    const auto r = estudio(dir, {"a.toml", "--csv", "cerrada/tabla.csv", "--svg", "grafico.svg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plovek-estudio: cerrada/tabla.csv: no se puede escribir: permiso denegado\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("cerrada/tabla.csv"), "antes");
    EXPECT_FALSE(dir.exists("grafico.svg"));
    // The other order: the chart written first is not put in place either.
    const auto otra = estudio(dir, {"a.toml", "--svg", "grafico.svg", "--csv", "cerrada/tabla.csv"});
    EXPECT_EQ(otra.status, 1);
    EXPECT_EQ(dir.read("cerrada/tabla.csv"), "antes");
    EXPECT_FALSE(dir.exists("grafico.svg"));
    // Nor may the finished chart stay behind under a temporary name.
    for (const auto& entrada : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_FALSE(entrada.path().filename().string().starts_with(".grafico")) << entrada.path();
    }
}

// Every refusal names the file, the line when one is at fault, and the key; nothing is written.
TEST(Estudio, RefusedCases) {
    struct Fila {
        std::string contenido, error;
    };
    const Fila filas[] = {
        {"aisladores = 2\nC = 1\nCT = 0\nzeta = 1\n", "caso.toml:4: clave desconocida: zeta"},
        {"aisladores = 2\nC = true\nCT = 0\n", "caso.toml:2: C debe ser un numero o una lista de numeros"},
        {"aisladores = 3\nCT = 0\nC = [1, 2]\n", "caso.toml:3: C debe tener 3 valores, no 2"},
        {"aisladores = 3\nC = 1\nCT = [0.1,\n -0.1]\n", "caso.toml:4: CT(2) no puede ser negativo, no -0.1"},
        {"aisladores = 3\nC = 1\nCT = nan\n", "caso.toml:3: CT debe ser un numero finito"},
        {"C = 1\nCT = 0\n", "caso.toml: falta la clave aisladores"},
        {"aisladores = 1000001\nC = 1\nCT = 0\n", "caso.toml:1: aisladores debe estar entre 1 y 1000000, no 1000001"},
        {"aisladores = 2\nC = [1, 1]\nm = 0.1\n", "caso.toml:3: m solo puede darse con un unico valor de C"},
        {"aisladores = 2\nC = 1\nCT = 0\ntension_kv = -3\n", "caso.toml:4: tension_kv debe ser mayor que 0 kV, no -3"},
        {"aisladores = [2\n", "caso.toml:1: no es un caso TOML valido"},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        // A valid case goes first, so the empty output and absent files below show that nothing is
        // written for it when a later case is refused.
        dir.write("bien.toml", "aisladores = 2\nC = 1\nCT = 0\n");
        dir.write("caso.toml", f.contenido);
        const auto r = estudio(dir, {"bien.toml", "caso.toml", "--csv", "tabla.csv", "--svg", "g.svg"});
        EXPECT_EQ(r.status, 1) << f.contenido;
        // Only the beginning is compared, which leaves room for further detail after the message;
        // the next check keeps it all on one line.
        EXPECT_TRUE(r.err.starts_with("plovek-estudio: " + f.error)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(dir.exists("tabla.csv") || dir.exists("g.svg")) << f.contenido;
    }
    TempDir dir;
    const auto r = estudio(dir, {"falta.toml"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plovek-estudio: falta.toml: no se puede leer: no existe\n");
    dir.write("datos.dat", "* caso\n1.0 3\n0.1 0\n* nudo 2\n-0.5 0\n");
    const auto datos = estudio(dir, {"datos.dat", "--json"});
    EXPECT_EQ(datos.status, 1);
    EXPECT_EQ(datos.err, "plovek-estudio: datos.dat:5: CT(2) no puede ser negativo, no -0.5\n");
    EXPECT_EQ(datos.out, "");
}

TEST(Estudio, APlovekDataFileWithATension) {
    TempDir dir;
    dir.write("cadena-9.dat", ejemplo("cadena-9.dat"));
    const auto r = estudio(dir, {"cadena-9.dat", "--kv", "127", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto o = nlohmann::json::parse(r.out);
    // A data file has no title of its own, so its name serves, extension included.
    EXPECT_EQ(o["titulo"], "cadena-9.dat");
    EXPECT_EQ(o["unidad"], "pu");
    EXPECT_EQ(o["aisladores"], 9);
    EXPECT_EQ(o["mas_solicitado"]["aislador"], 9);
    // Index 8 is insulator 9, since arrays count from 0. The comparison is exact, so the printed
    // values must read back as the very same doubles.
    EXPECT_EQ(o["tension_kv"][8].get<double>(), o["tension_pu"][8].get<double>() * 127);
}

TEST(Estudio, CommandLineMistakes) {
    struct Fila {
        std::vector<std::string> argumentos;
        std::string error;
    };
    // Each row holds one mistake, and the message opens with the option at fault. In a conflict
    // that need not be the last one typed: with --m before --CT, --m is blamed.
    const Fila filas[] = {
        {{"--aisladores", "9", "--C", "x", "--m", "0.1"}, "--C: espera un numero, no \"x\""},
        {{"--aisladores", "9", "--C", "-15", "--m", "0.1"}, "--C: debe ser mayor que 0, no -15"},
        {{"--aisladores", "0", "--C", "15", "--m", "0.1"}, "--aisladores: debe estar entre 1 y 1000000, no 0"},
        {{"--aisladores", "2.5", "--C", "15", "--m", "0.1"}, "--aisladores: espera un numero entero, no \"2.5\""},
        {{"--aisladores", "9", "--C", "15"}, "--CT: falta --CT (o --m)"},
        {{"--aisladores", "9", "--C", "15", "--m", "0.1", "--CT", "1"}, "--m: --m y --CT no pueden darse a la vez: m es CT/C"},
        {{"--aisladores", "9", "--C", "15", "--m", "0.1", "--unidad", "mF"}, "--unidad: debe ser pF, nF, uF, F o pu, no \"mF\""},
        {{"a.toml", "--aisladores", "9"}, "--aisladores: no puede darse con un CASO: el caso es el del archivo"},
        {{"a.toml", "--kv", "0"}, "--kv: espera una tension positiva en kV, no \"0\""},
        {{"a.toml", "--kv", "1", "--kv-linea", "2"}, "--kv-linea: --kv y --kv-linea no pueden darse a la vez"},
        {{"a.toml", "--kv", "1", "--kv", "2"}, "--kv: se da mas de una vez"},
        {{"a.toml", "--csv"}, "--csv: falta su valor"},
        {{"a.toml", "--json=1"}, "--json: no lleva valor"},
        {{"a.toml", "--svg", "x.svg", "--csv", "x.svg"}, "--svg: --csv y --svg nombran el mismo archivo x.svg"},
        {{"a.toml", "--csv", "./a.toml"}, "--csv: ./a.toml es uno de los casos que se leen"},
        {{"a.toml", "--zeta"}, "--zeta: opcion desconocida"},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        dir.write("a.toml", "aisladores = 2\nC = 1\nCT = 0\n");
        const auto r = estudio(dir, f.argumentos);
        // Mistakes in the command line end with 2, refused cases and unwritable files with 1.
        EXPECT_EQ(r.status, 2) << f.error;
        EXPECT_EQ(r.err, "plovek-estudio: " + f.error +
                             "\nUso: plovek-estudio [CASO ...] [OPCIONES]\n"
                             "Para mas informacion: plovek-estudio --help\n");
        EXPECT_EQ(r.out, "");
        // Matters most for the row whose --csv names its own input by another spelling, ./a.toml:
        // the case must survive.
        EXPECT_EQ(dir.read("a.toml"), "aisladores = 2\nC = 1\nCT = 0\n");
        EXPECT_FALSE(dir.exists("x.svg"));
    }
}

TEST(Estudio, HelpAndVersion) {
    TempDir dir;
    const auto ayuda = estudio(dir, {"--help"});
    EXPECT_EQ(ayuda.status, 0);
    EXPECT_TRUE(ayuda.out.starts_with("Uso: plovek-estudio [CASO ...] [OPCIONES]\n")) << ayuda.out;
    // The trailing spaces keep a short option from being found inside a longer one: "--C" would
    // match "--CT", and "--kv" would match "--kv-linea".
    for (const char* opcion : {"--aisladores", "--C ", "--CT", "--m ", "--CC", "--unidad", "--titulo", "--kv ",
                               "--kv-linea", "--anillo", "--json", "--csv", "--svg"}) {
        EXPECT_NE(ayuda.out.find(opcion), std::string::npos) << opcion;
    }
    const auto version = estudio(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "plovek-estudio (PLOVEK) 1.0\n");
}

TEST(Estudio, TheManualRendersWithoutWarnings) {
    if (!hay("groff")) GTEST_SKIP() << "groff (groff-base) is not installed";
    TempDir dir;
    const std::string errores = dir.file("groff.err");
    // With -ww groff enables all its warnings and with -z it prints no page. Warnings need not
    // change the exit status, so the captured error output must be empty as well.
    const int status = std::system(("groff -man -Tutf8 -ww -z " + std::string(PLOVEK_SOURCE_DIR) +
                                    "/docs/plovek-estudio.1 2>" + errores).c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.read("groff.err"), "");
}

}  // namespace
