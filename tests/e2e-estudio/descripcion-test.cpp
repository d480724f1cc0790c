// Whole runs of plovek-estudio over what a case says and where: values given once kept when the
// string is resized, solves whose capacitances lie at the edge of the doubles, tensions in volts
// refused, and the messages of the readers, Spanish and at the line of the bad value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "estudio-run.h"

namespace {

using e2e::estudio;
using testing_support::TempDir;

// The potential of joint k of a uniform string of n insulators with m = CT/C and no CC, in the
// closed form that does not overflow: e^-(n-k)a (1 - e^-2ka) / (1 - e^-2na), cosh a = 1 + m/2.
double potencial(int n, double m, int k) {
    const double a = std::acosh(1.0 + m / 2.0);
    return std::exp(-(n - k) * a) * -std::expm1(-2.0 * k * a) / -std::expm1(-2.0 * n * a);
}

void como_la_forma_cerrada(const nlohmann::json& o, int n, double m) {
    ASSERT_EQ(o["aisladores"], n) << o;
    for (int k = 1; k <= n; ++k) {
        EXPECT_NEAR(o["tension_pu"][k - 1].get<double>(), potencial(n, m, k) - potencial(n, m, k - 1), 1e-13)
            << "aislador " << k << " de " << n;
    }
}

// CT = 8 pF (or m) given once for every joint holds at each joint of the resized string,
// whatever n the case was given with: a case of one insulator has no joint to hold it.
TEST(Descripcion, AValueGivenOnceHoldsWhenTheStringIsResized) {
    const double m = 8.0 / 30.0;
    struct Fila {
        std::string caso;                 // the file uno.toml, or empty for the options
        std::vector<std::string> argumentos;
    };
    const Fila filas[] = {
        {"aisladores = 1\nC = 30\nCT = 8\n", {"uno.toml"}},
        {"aisladores = 1\nC = 30\nm = 0.26666666666666666\n", {"uno.toml"}},
        {"aisladores = 2\nC = 30\nCT = 8\n", {"uno.toml"}},
        {"", {"--aisladores", "1", "--C", "30", "--CT", "8"}},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        if (!f.caso.empty()) dir.write("uno.toml", f.caso);
        std::vector<std::string> argumentos = f.argumentos;
        for (const char* a : {"--barrido", "aisladores=4:6:2", "--json"}) argumentos.push_back(a);
        const auto r = estudio(dir, argumentos);
        ASSERT_EQ(r.status, 0) << r.err;
        std::size_t desde = 0;
        for (int n : {4, 6}) {
            const std::size_t fin = r.out.find('\n', desde);
            como_la_forma_cerrada(nlohmann::json::parse(r.out.substr(desde, fin - desde)), n, m);
            desde = fin + 1;
        }
    }
}

// A string of one insulator has no inner joint: it needs no CT, takes the whole tension, and a
// sweep of aisladores from it is refused, since no CT is known for the longer strings.
TEST(Descripcion, OneInsulatorNeedsNoCT) {
    TempDir dir;
    dir.write("uno.toml", "aisladores = 1\nC = 30\ntension_kv = 10\n");
    const auto r = estudio(dir, {"uno.toml", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto o = nlohmann::json::parse(r.out);
    EXPECT_EQ(o["tension_pu"], nlohmann::json::array({1.0}));
    EXPECT_EQ(o["eficiencia"], 1.0);
    const auto b = estudio(dir, {"uno.toml", "--barrido", "aisladores=1:3:1"});
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.out, "");
    EXPECT_NE(b.err.find("aisladores no puede barrerse en un caso de un aislador sin CT (o m)"), std::string::npos) << b.err;
}

// The smallest n whose top insulator takes at most 45 kV of 100 kV, with CT = 8 pF and C = 30 pF
// at every joint, as the closed form gives it.
TEST(Descripcion, InsulatorsForALimitKeepTheJointsValueGivenOnce) {
    const double m = 8.0 / 30.0;
    int esperado = 1;
    while ((1.0 - potencial(esperado, m, esperado - 1)) * 100.0 > 45.0) ++esperado;
    ASSERT_GT(esperado, 2);
    TempDir dir;
    dir.write("uno.toml", "aisladores = 1\nC = 30\nCT = 8\ntension_kv = 100\n");
    dir.write("sin.toml", "C = 30\nCT = 8\ntension_kv = 100\n");
    for (const char* caso : {"uno.toml", "sin.toml"}) {
        const auto r = estudio(dir, {caso, "--aisladores-para", "45", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        como_la_forma_cerrada(nlohmann::json::parse(r.out), esperado, m);
    }
}

// The potentials do not depend on the common scale of the capacitances: 1e308 in per unit at
// every place gives those of 1 (V(1) = 0.4 and V(2) = 0.6 from 4 V1 - V2 = 1, 4 V2 - V1 = 2);
// a leakage that dwarfs the capacitances shares the tension as the conductances do.
TEST(Descripcion, CapacitancesAtTheEdgeOfTheDoublesGiveTheFiniteAnswer) {
    struct Fila {
        std::vector<std::string> argumentos;
        std::vector<double> tension;
    };
    const Fila filas[] = {
        {{"--aisladores", "3", "--C", "1e308", "--CT", "1e308", "--CC", "1e308", "--unidad", "pu"}, {0.4, 0.2, 0.4}},
        {{"--aisladores", "3", "--C", "1.7e308", "--CT", "1.7e308", "--CC", "1.7e308", "--unidad", "F"}, {0.4, 0.2, 0.4}},
        {{"--aisladores", "3", "--C", "1e-300", "--CT", "1e-300", "--CC", "1e-300", "--unidad", "pu"}, {0.4, 0.2, 0.4}},
        {{"--aisladores", "4", "--C", "30", "--CT", "3", "--G", "1", "--frecuencia-hz", "1e-300"},
         {0.25, 0.25, 0.25, 0.25}},
        {{"--aisladores", "2", "--C", "1e308", "--CT", "1e308", "--G", "1e308", "--frecuencia-hz", "1e308", "--unidad", "F"},
         {1.0 / 3.0, 2.0 / 3.0}},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        std::vector<std::string> argumentos = f.argumentos;
        argumentos.push_back("--json");
        const auto r = estudio(dir, argumentos);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto o = nlohmann::json::parse(r.out);
        ASSERT_EQ(o["tension_pu"].size(), f.tension.size()) << r.out;
        for (std::size_t k = 0; k < f.tension.size(); ++k) {
            ASSERT_TRUE(o["tension_pu"][k].is_number()) << r.out;
            EXPECT_NEAR(o["tension_pu"][k].get<double>(), f.tension[k], 1e-15) << r.out;
        }
        EXPECT_TRUE(o["eficiencia"].is_number()) << r.out;
    }
}

// A case whose values give no finite solution, and a tension beyond 10,000 kV (likely volts),
// are refused: never a NaN result.
TEST(Descripcion, NoFiniteSolutionAndTensionsInVoltsAreRefused) {
    struct Fila {
        std::string caso;
        std::vector<std::string> argumentos;
        int estado;
        std::string error;
    };
    const Fila filas[] = {
        {"unidad = \"pu\"\naisladores = 3\nC = [1e-300, 1e-300, 1e300]\nCT = 0\n", {"caso.toml"}, 1,
         "caso.toml:3: C(1) es demasiado pequena al lado de la mayor capacitancia del caso: la cadena no tiene "
         "solucion finita"},
        {"aisladores = 2\nC = 1e300\nm = 1e300\nunidad = \"pu\"\n", {"caso.toml"}, 1,
         "caso.toml:3: m da un CT = m C que pasa del mayor numero: la cadena no tiene solucion finita"},
        {"aisladores = 2\nC = 30\nCT = 3\ntension_kv = 132000\n", {"caso.toml"}, 1,
         "caso.toml:4: tension_kv debe ser a lo sumo 10000 kV (se da en kV, no en V), no 132000"},
        {"aisladores = 2\nC = 30\nCT = 3\ntension_linea_kv = 220000\n", {"caso.toml"}, 1,
         "caso.toml:4: tension_linea_kv debe ser a lo sumo 10000 kV (se da en kV, no en V), no 220000"},
        {"aisladores = 2\nC = 30\nCT = 3\n", {"caso.toml", "--kv", "132000"}, 2,
         "--kv: debe ser a lo sumo 10000 kV (se da en kV, no en V), no 132000"},
        {"aisladores = 2\nC = 30\nCT = 3\n", {"caso.toml", "--kv-linea", "10000.5"}, 2,
         "--kv-linea: debe ser a lo sumo 10000 kV (se da en kV, no en V), no 10000.5"},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        dir.write("caso.toml", f.caso);
        const auto r = estudio(dir, f.argumentos);
        EXPECT_EQ(r.status, f.estado) << r.err;
        EXPECT_TRUE(r.err.starts_with("plovek-estudio: " + f.error + "\n")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    TempDir dir;
    dir.write("caso.toml", "aisladores = 2\nC = 30\nCT = 3\ntension_kv = 10000\n");
    const auto limite = estudio(dir, {"caso.toml", "--kv", "10000"});
    EXPECT_EQ(limite.status, 0) << limite.err;
}

// A capacitance (or conductance) above 0 so small that in farads (or siemens) it would fall
// below the normal doubles, where it loses its digits and the solve gives NaN or another share,
// is refused wherever it comes from, naming the least value its unit takes; with CT = m C at
// that least value the share is that of the closed form. Three insulators of C with CT = m C: the nodal equations
// (2 + m) V1 - V2 = 0, (2 + m) V2 - V1 = 1 give V1 = 1 / ((2 + m)^2 - 1), V2 = (2 + m) V1.
TEST(Descripcion, ValuesThatLoseTheirDigitsInFaradsAreRefused) {
    struct Fila {
        std::string caso;
        std::vector<std::string> argumentos;
        int estado;
        std::string error;
    };
    const std::string red = "acoplamientos = [[0, 1, 1e-313], [1, 2, 1e-313], [2, 3, 1e-313], [1, 3, 1e-313]]\n";
    const std::string pequena = "es demasiado pequena para calcularse en faradios: debe ser ";
    const Fila filas[] = {
        {"", {"--aisladores", "3", "--C", "1e-313", "--m", "0.1", "--json"}, 2, "--C: " + pequena + "al menos 1e-295 pF, no 1e-313"},
        {"", {"--aisladores", "3", "--C", "1e-310", "--m", "0.1", "--unidad", "F"}, 2,
         "--C: " + pequena + "al menos 1e-307 F, no 1e-310"},
        {"", {"--aisladores", "3", "--C", "1e-310", "--m", "0.1", "--unidad", "pu"}, 2,
         "--C: es demasiado pequena para calcularse: debe ser al menos 1e-307 pu, no 1e-310"},
        {"", {"--aisladores", "3", "--C", "30", "--CT", "1e-300"}, 2, "--CT: " + pequena + "0 o al menos 1e-295 pF, no 1e-300"},
        {"", {"--aisladores", "3", "--C", "1e-295", "--m", "0.1"}, 2,
         "--m: da un CT = m C que " + pequena + "0 o al menos 1e-295 pF, no 1.0000000000000001e-296"},
        {"aisladores = 3\nC = 30\nCT = 3\nCC = [0, 1e-299]\n", {"caso.toml"}, 1,
         "caso.toml:4: CC(2) " + pequena + "0 o al menos 1e-295 pF, no 1e-299"},
        {"aisladores = 3\nC = 30\nCT = 3\nG = [0, 1e-310, 1]\n", {"caso.toml"}, 1,
         "caso.toml:4: G(2) es demasiado pequena para calcularse en siemens: debe ser 0 o al menos 1e-301 uS, no 1e-310"},
        {red, {"caso.toml"}, 1, "caso.toml:1: acoplamientos la capacitancia c(0, 1) " + pequena + "al menos 1e-295 pF, no 1e-313"},
        {red, {"caso.toml", "--fallado", "1"}, 1,
         "caso.toml:1: acoplamientos la capacitancia c(0, 1) " + pequena + "al menos 1e-295 pF, no 1e-313"},
        {red, {"caso.toml", "--anillo-parcial", "1", "--json"}, 1,
         "caso.toml:1: acoplamientos la capacitancia c(0, 1) " + pequena + "al menos 1e-295 pF, no 1e-313"},
        {"acoplamientos = [[0, 1, 1], [1, 2, 1], [2, 3, 1], [0, 2, 1e-300]]\n", {"caso.toml"}, 1,
         "caso.toml:1: acoplamientos la capacitancia c(0, 2) " + pequena + "0 o al menos 1e-295 pF, no 1e-300"},
        {"aisladores = 3\nC = 30\nm = 0.1\n", {"caso.toml", "--barrido", "C=1e-310:1e-300:1e-301"}, 1,
         "caso.toml: --barrido: C da un valor demasiado pequeno para calcularse en faradios: debe ser al menos 1e-295 pF, no 1e-310"},
        {"aisladores = 3\nC = 1e-290\nm = 0.1\n", {"caso.toml", "--barrido", "m=0:1e-6:1e-7"}, 1,
         "caso.toml: --barrido: CT = m C da un valor demasiado pequeno para calcularse en faradios: debe ser 0 o al menos 1e-295 pF, "
         "no 1e-297"},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        if (!f.caso.empty()) dir.write("caso.toml", f.caso);
        const auto r = estudio(dir, f.argumentos);
        EXPECT_EQ(r.status, f.estado) << r.err;
        EXPECT_TRUE(r.err.starts_with("plovek-estudio: " + f.error + "\n")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const double m = 0.1, V1 = 1.0 / ((2.0 + m) * (2.0 + m) - 1.0), V2 = (2.0 + m) * V1;
    for (const std::vector<std::string>& limite :
         {std::vector<std::string>{"--C", "1e-294"}, {"--C", "1e-306", "--unidad", "pu"}, {"--C", "1e-306", "--unidad", "F"},
          {"--C", "30", "--G", "1e-301"}}) {
        TempDir dir;
        std::vector<std::string> argumentos{"--aisladores", "3", "--m", "0.1", "--json"};
        argumentos.insert(argumentos.end(), limite.begin(), limite.end());
        const auto r = estudio(dir, argumentos);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto o = nlohmann::json::parse(r.out);
        const std::vector<double> tension{V1, V2 - V1, 1.0 - V2};
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(o["tension_pu"][k].get<double>(), tension[k], 1e-15) << r.out;
    }
}

// The reader of plovek data files names the line that holds the bad value, whether the value
// ends at a blank, at its line end or at the end of the file, and words the failure in Spanish.
TEST(Descripcion, DataFileMessagesNameTheLineOfTheValue) {
    struct Fila {
        std::string datos, error;
    };
    const std::string nudo_1 = "datos.dat:2: plovek no puede leer CT y CC del nudo 1 de 2: ";
    const Fila filas[] = {
        {"1.0 3\n0.1 x\n0.1 0\n", nudo_1 + "un valor no es un numero (F6103)"},
        {"1.0 3\nx\n0.1 0\n", nudo_1 + "un valor no es un numero (F6103)"},
        {"1.0 3\n0.1 0\n0.1 x\n", "datos.dat:3: plovek no puede leer CT y CC del nudo 2 de 2: un valor no es un numero (F6103)"},
        {"1.0 3\n0.1 0\n0.1 x", "datos.dat:3: plovek no puede leer CT y CC del nudo 2 de 2: un valor no es un numero (F6103)"},
        {"1.0 x\n0.1 0\n0.1 0\n", "datos.dat:1: plovek no puede leer CA y N: un valor no es un numero (F6103)"},
        {"1.0\n 1e39\n", "datos.dat:2: plovek no puede leer CA y N: un numero pasa del mayor valor de precision simple (F6104)"},
        {"1.0 3\n0*0.1 0\n0.1 0\n", nudo_1 + "una repeticion (n*valor) necesita un entero positivo (F6502)"},
        {"1.0 3\n0.1\n-2\n0.1 0\n", "datos.dat:3: CC(1) no puede ser negativo, no -2"},
        {"1.0 3\n0.1 0\n\n0.1\n\n-2\n", "datos.dat:6: CC(2) no puede ser negativo, no -2"},
        {"* caso\n1.0 3\n0.1 0\n-0.5\n  0\n", "datos.dat:4: CT(2) no puede ser negativo, no -0.5"},
        {"1.0 3\n2*-0.5\n0.1 0\n", "datos.dat:2: CT(1) no puede ser negativo, no -0.5"},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        dir.write("datos.dat", f.datos);
        const auto r = estudio(dir, {"datos.dat"});
        EXPECT_EQ(r.status, 1) << f.datos;
        EXPECT_EQ(r.err, "plovek-estudio: " + f.error + "\n") << f.datos;
    }
}

// The TOML parser's refusals in Spanish, at their line.
TEST(Descripcion, MalformedCaseFilesAreRefusedInSpanish) {
    struct Fila {
        std::string contenido, error;
    };
    const Fila filas[] = {
        {"aisladores = [2\n", "caso.toml:1: no es un caso TOML valido: el archivo termina dentro de una lista"},
        {"aisladores = 2\nC = 1\nC = 2\n", "caso.toml:3: no es un caso TOML valido: la clave 'C' se da mas de una vez"},
        {"aisladores = 2\nC = 01\n", "caso.toml:2: no es un caso TOML valido: un numero no puede empezar por cero"},
        {"aisladores 2\n", "caso.toml:1: no es un caso TOML valido: se esperaba '=', no '2'"},
        {"aisladores = 2\nC = abc\n",
         "caso.toml:2: no es un caso TOML valido: no es un valor: un numero, un texto entre comillas o una lista"},
        {"aisladores = 2\ntitulo = \"a\xff\"\n", "caso.toml:2: no es un caso TOML valido: hay una secuencia utf-8 no valida"},
        {"titulo = \"abc", "caso.toml:1: no es un caso TOML valido: el archivo termina dentro de un texto"},
        {"titulo = \"abc\n\"\n", "caso.toml:1: no es un caso TOML valido: hay un caracter de control sin escapar"},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        dir.write("caso.toml", f.contenido);
        const auto r = estudio(dir, {"caso.toml"});
        EXPECT_EQ(r.status, 1) << f.contenido;
        EXPECT_EQ(r.err, "plovek-estudio: " + f.error + "\n") << f.contenido;
    }
}

}  // namespace
