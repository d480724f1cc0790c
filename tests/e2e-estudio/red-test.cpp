// Whole runs of plovek-estudio on cases given as networks of partial capacitances: their
// solve against hand-solved nodal equations and against the same ladder given as a ladder, the
// studies a network takes, the studies it is refused (status 2) and the refusals of its key at
// the line of the triple at fault.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "estudio-run.h"

namespace {

using e2e::estudio;
using testing_support::TempDir;

// Four insulators of 1 pF with joints 1 and 3 coupled by 1 pF: the nodal equations
// 3 V1 - V2 - V3 = 0, 2 V2 - V1 - V3 = 0, 3 V3 - V1 - V2 = 1 give V = 3/8, 1/2, 5/8.
const std::string cuatro =
    "aisladores = 4\n"
    "acoplamientos = [\n"
    "  [0, 1, 1], [1, 2, 1], [2, 3, 1], [3, 4, 1],\n"
    "  [1, 3, 1],\n"
    "]\n";

nlohmann::json json_de(const std::string& salida) { return nlohmann::json::parse(salida.substr(0, salida.find('\n'))); }

void tensiones(const nlohmann::json& o, const std::vector<double>& esperadas) {
    ASSERT_EQ(o["tension_pu"].size(), esperadas.size()) << o;
    for (std::size_t k = 0; k < esperadas.size(); ++k) EXPECT_NEAR(o["tension_pu"][k].get<double>(), esperadas[k], 1e-15) << o;
}

TEST(Red, ANetworkSolvesItsNodalEquations) {
    TempDir dir;
    dir.write("cuatro.toml", cuatro);
    const auto r = estudio(dir, {"cuatro.toml"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Caso:                       cuatro\n"
              "Aisladores:                 4\n"
              "Red de capacitancias:       5 acoplamientos, 1 entre nudos interiores no vecinos\n"
              "Reparto uniforme:           1/4 = 0.250000 pu = 25.00 %\n"
              "Aislador mas solicitado:    1  0.375000 pu = 37.50 %\n"
              "Aislador menos solicitado:  2  0.125000 pu = 12.50 %\n"
              "Eficiencia de la cadena:    66.67 %\n"
              "\n"
              " aislador  nodos  tension pu        %\n"
              "        1    0-1    0.375000    37.50\n"
              "        2    1-2    0.125000    12.50\n"
              "        3    2-3    0.125000    12.50\n"
              "        4    3-4    0.375000    37.50\n");
    EXPECT_EQ(r.err, "");
    const auto j = estudio(dir, {"cuatro.toml", "--json"});
    ASSERT_EQ(j.status, 0) << j.err;
    tensiones(json_de(j.out), {0.375, 0.125, 0.125, 0.375});
}

// The summary counts the pairs the network couples above 0, each once: c(0, n) among them, a
// pair given as 0 not, and among those between inner joints not neighbours only the pairs so.
TEST(Red, TheSummaryCountsTheCouplingsTheNetworkHas) {
    struct Fila {
        std::string acoplamientos, resumen;
    };
    const Fila filas[] = {
        {"[0, 1, 1], [1, 2, 1], [2, 3, 1], [3, 4, 1], [1, 3, 0], [0, 4, 2]", "5 acoplamientos, 0 entre"},
        {"[0, 1, 1], [1, 2, 1], [2, 3, 1], [3, 4, 1], [0, 2, 0.1], [0, 3, 0.1], [0, 4, 0.5], [1, 4, 0.1], [1, 3, 0.2], "
         "[2, 4, 0]",
         "9 acoplamientos, 1 entre"},
        {"[0, 1, 1], [1, 2, 1], [2, 3, 1], [3, 4, 1], [1, 3, 1], [0, 4, 0]", "5 acoplamientos, 1 entre"},
    };
    for (const Fila& f : filas) {
        TempDir dir;
        dir.write("red.toml", "acoplamientos = [" + f.acoplamientos + "]\n");
        const auto r = estudio(dir, {"red.toml"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Red de capacitancias:       " + f.resumen + " nudos interiores no vecinos\n"), std::string::npos)
            << r.out;
    }
}

// The partial ring of a network of 2000 insulators keeps the factorisation of its matrix from
// trial to trial: its search of some two hundred X costs a few whole solves, not one each. The
// ring's X is the one its results are solved with: the network with X added to c(k, n) of the
// K joints gives them (to rounding: X and the coupling are added once in the file, once in the
// solve).
TEST(Red, APartialRingOnALargeNetworkCostsAFewSolves) {
    constexpr int n = 2000, K = 3;
    std::string ternas;
    const auto terna = [&](int i, int j, double v) {
        ternas += (ternas.empty() ? "" : ", ") + ("[" + std::to_string(i) + ", " + std::to_string(j) + ", ") +
                  nlohmann::json(v).dump() + "]";
    };
    for (int k = 1; k < n; ++k) terna(k - 1, k, 30.0 + k % 7);
    for (int k = 2; k < n; ++k) terna(0, k, 3.0);
    for (int k = 1; k + 2 < n; ++k) terna(k, k + 2, 0.5);
    TempDir dir;
    // The ring's joint n-1 couples to the conductor through c(n-1, n) itself.
    const auto con_cc = [&](double X) {
        std::string s = "acoplamientos = [" + ternas + ", [" + std::to_string(n - 1) + ", " + std::to_string(n) + ", " +
                        nlohmann::json(30.0 + n % 7 + X).dump() + "]";
        for (int k = 1; k + 1 < n; ++k) {
            const double v = 0.2 + (k >= n - K ? X : 0.0);
            s += ", [" + std::to_string(k) + ", " + std::to_string(n) + ", " + nlohmann::json(v).dump() + "]";
        }
        return s + "]\n";
    };
    dir.write("red.toml", con_cc(0.0));
    const auto reloj = [&](const std::vector<std::string>& argumentos) {
        const auto inicio = std::chrono::steady_clock::now();
        auto r = estudio(dir, argumentos);
        return std::pair(r, std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
    };
    const auto [sencillo, t_sencillo] = reloj({"red.toml", "--json"});
    ASSERT_EQ(sencillo.status, 0) << sencillo.err;
    const auto [parcial, t_parcial] = reloj({"red.toml", "--anillo-parcial", std::to_string(K), "--json"});
    ASSERT_EQ(parcial.status, 0) << parcial.err;
    EXPECT_LT(t_parcial, 8.0 * t_sencillo + 2.0) << "una solucion " << t_sencillo << " s";
    const auto p = json_de(parcial.out);
    const double X = p["anillo_X"].get<double>();
    ASSERT_GT(X, 0.0) << p["anillo_X"];
    dir.write("con-x.toml", con_cc(X));
    const auto dado = estudio(dir, {"con-x.toml", "--json"});
    ASSERT_EQ(dado.status, 0) << dado.err;
    const auto d = json_de(dado.out);
    for (std::size_t k = 0; k < n; ++k) {
        EXPECT_NEAR(p["tension_pu"][k].get<double>(), d["tension_pu"][k].get<double>(), 1e-13) << k;
    }
    EXPECT_LT(p["eficiencia_sin_anillo"].get<double>(), p["eficiencia"].get<double>());
}

TEST(Red, ALadderGivenAsANetworkGivesTheLaddersResults) {
    for (const std::string fuga : {"", "G = [0.01, 0.02, 0.03]\n"}) {
        TempDir dir;
        dir.write("escalera.toml", "aisladores = 3\nC = [30, 32, 34]\nCT = [3, 4]\nCC = [1, 2]\n" + fuga);
        // c(0, 1) = C(1) + CT(1), c(0, 2) = CT(2), c(1, 3) = CC(1), c(2, 3) = C(3) + CC(2).
        dir.write("red.toml", "aisladores = 3\nacoplamientos = [[0, 1, 33], [1, 2, 32], [2, 3, 36], [0, 2, 4], [1, 3, 1]]\n" + fuga);
        const auto escalera = estudio(dir, {"escalera.toml", "--json"});
        const auto red = estudio(dir, {"red.toml", "--json"});
        ASSERT_EQ(escalera.status, 0) << escalera.err;
        ASSERT_EQ(red.status, 0) << red.err;
        const auto e = json_de(escalera.out), n = json_de(red.out);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(n["tension_pu"][k].get<double>(), e["tension_pu"][k].get<double>(), 1e-15) << fuga;
            if (!fuga.empty()) {
                EXPECT_NEAR(n["fase_grados"][k].get<double>(), e["fase_grados"][k].get<double>(), 1e-12);
            }
        }
    }
}

TEST(Red, TheStudiesOfANetwork) {
    TempDir dir;
    dir.write("cuatro.toml", cuatro);
    // Insulator 2 short-circuited: joints 1 and 2 are one, coupled to earth by 1 and to joint 3
    // by 2, and 3 V3 - 2 V1 = 1, 3 V1 - 2 V3 = 0 give V1 = 2/5, V3 = 3/5.
    const auto fallado = estudio(dir, {"cuatro.toml", "--fallado", "2", "--json"});
    ASSERT_EQ(fallado.status, 0) << fallado.err;
    tensiones(json_de(fallado.out), {0.4, 0.0, 0.2, 0.4});

    // The ideal ring adds a(k) = sum of c(k, j) (k - j) / (4 - k): a(1) = (1 - 1 - 2) / 3,
    // a(2) = (1 - 1) / 2, a(3) = (2 + 1 - 1) / 1.
    const auto anillo = estudio(dir, {"cuatro.toml", "--anillo", "--json"});
    ASSERT_EQ(anillo.status, 0) << anillo.err;
    const auto a = json_de(anillo.out);
    ASSERT_EQ(a["anillo_CC"].size(), 3u) << a;
    EXPECT_TRUE(a["anillo_CC"][0].is_null());
    EXPECT_NEAR(a["anillo_CC"][1].get<double>(), 0.0, 1e-15);
    EXPECT_NEAR(a["anillo_CC"][2].get<double>(), 2.0, 1e-15);
    EXPECT_EQ(a["anillo_realizable"], false);
    const auto texto = estudio(dir, {"cuatro.toml", "--anillo"});
    EXPECT_NE(texto.out.find("Anillo de guarda:           no realizable en los nudos 1: no se les anade nada "
                             "(c(k, n) anadida en pF)\n"),
              std::string::npos)
        << texto.out;

    // The partial ring's X between joints 2 and 3 and the line, added by hand to the network.
    const std::string tierra = "aisladores = 4\nacoplamientos = [[0, 1, 1], [1, 2, 1], [2, 3, 1], [1, 3, 1], [0, 2, 1], [0, 3, 1], ";
    dir.write("tierra.toml", tierra + "[3, 4, 1]]\n");
    const auto parcial = estudio(dir, {"tierra.toml", "--anillo-parcial", "2", "--json"});
    ASSERT_EQ(parcial.status, 0) << parcial.err;
    const auto p = json_de(parcial.out);
    EXPECT_GT(p["eficiencia"].get<double>(), p["eficiencia_sin_anillo"].get<double>());
    const std::string X = p["anillo_X"].dump();
    dir.write("con-X.toml", tierra + "[2, 4, " + X + "], [3, 4, " + nlohmann::json(1.0 + p["anillo_X"].get<double>()).dump() + "]]\n");
    const auto a_mano = estudio(dir, {"con-X.toml", "--json"});
    ASSERT_EQ(a_mano.status, 0) << a_mano.err;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(json_de(a_mano.out)["tension_pu"][k].get<double>(), p["tension_pu"][k].get<double>(), 1e-14);
    }

    const auto kv = estudio(dir, {"cuatro.toml", "--barrido", "kv=100:200:100", "--json"});
    ASSERT_EQ(kv.status, 0) << kv.err;
    EXPECT_EQ(json_de(kv.out)["tension_fase_tierra_kv"], 100);
    EXPECT_NEAR(json_de(kv.out)["tension_kv"][0].get<double>(), 37.5, 1e-12);
}

TEST(Red, StudiesThatChangeTheLadderAreRefusedWithStatus2) {
    TempDir dir;
    dir.write("cuatro.toml", cuatro + "G = [0.01, 0.02, 0.03, 0.04]\n");
    dir.write("medidas.txt", "1\n1\n1\n1\n");
    const std::string inicio = "plovek-estudio: cuatro.toml: ";
    const std::string red = "no se aplica a un caso dado como red (acoplamientos): ";
    struct Fila {
        std::vector<std::string> argumentos;
        std::string err;
    };
    const Fila filas[] = {
        {{"--ajustar", "medidas.txt"}, inicio + "--ajustar: " + red + "m y CC son valores de la escalera, no de una red\n"},
        {{"--aisladores-para", "100", "--kv", "100"},
         inicio + "--aisladores-para: " + red + "la red no dice cuales serian los acoplamientos de otro numero de aisladores\n"},
        {{"--barrido", "C=1:2:1"},
         inicio + "--barrido: " + red + "un barrido de C cambia valores de la escalera; en una red solo se barren kv y kv_linea\n"},
        {{"--barrido", "kv=1:2:1", "--barrido", "aisladores=4:5:1"},
         inicio + "--barrido: " + red +
             "un barrido de aisladores cambia valores de la escalera; en una red solo se barren kv y kv_linea\n"},
    };
    for (const Fila& f : filas) {
        std::vector<std::string> argumentos{"cuatro.toml"};
        argumentos.insert(argumentos.end(), f.argumentos.begin(), f.argumentos.end());
        const auto r = estudio(dir, argumentos);
        EXPECT_EQ(r.status, 2) << f.err;
        EXPECT_EQ(r.err, f.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST(Red, TheRefusalsOfTheKeyNameTheLineAndTheTriple) {
    struct Fila {
        std::string caso;
        std::string err;
    };
    const std::string ok = "[0, 1, 1], [1, 2, 1]";
    const Fila filas[] = {
        {"acoplamientos = [\n  [0, 1, 1],\n  [1, 2, 1],\n  [0, 1, 2],\n]\n",
         "red.toml:4: acoplamientos(3) el par de nudos 0 y 1 se da mas de una vez"},
        {"acoplamientos = [\n  [0, 1, 1],\n  [1, 2, -1],\n]\n", "red.toml:3: acoplamientos(2) no puede ser negativo, no -1"},
        {"acoplamientos = [[0, 1, 1], [2, 3, 1]]\n",
         "red.toml:1: acoplamientos el aislador 2 necesita un acoplamiento mayor que 0 entre los nudos 1 y 2"},
        {"aisladores = 3\nacoplamientos = [" + ok + "]\n",
         "red.toml:2: acoplamientos el aislador 3 necesita un acoplamiento mayor que 0 entre los nudos 2 y 3"},
        {"aisladores = 1\nacoplamientos = [" + ok + "]\n",
         "red.toml:2: acoplamientos(2) une los nudos 1 y 2: debe ser 0 <= i < j <= 1 (los nudos de la cadena)"},
        {"acoplamientos = [[0, 1, 1], [1.5, 2, 1]]\n",
         "red.toml:1: acoplamientos(2) une nudos que deben ser numeros enteros de 0 a aisladores"},
        {"acoplamientos = [[0, 1, 1], [1, 2]]\n", "red.toml:1: acoplamientos(2) debe ser una terna [i, j, valor] de numeros"},
        {"acoplamientos = [[0, 1, 1], [1, 2, \"x\"]]\n",
         "red.toml:1: acoplamientos(2) debe ser una terna [i, j, valor] de numeros"},
        {"acoplamientos = []\n", "red.toml:1: acoplamientos no acopla ningun par de nudos"},
        {"acoplamientos = 3\n", "red.toml:1: acoplamientos debe ser una lista de ternas [i, j, valor]"},
        {"C = 40\nacoplamientos = [" + ok + "]\n",
         "red.toml:1: acoplamientos y C no pueden darse a la vez: la red da todas las capacitancias"},
        {"acoplamientos = [" + ok + "]\nm = 0.1\n",
         "red.toml:2: acoplamientos y m no pueden darse a la vez: la red da todas las capacitancias"},
        {"unidad = \"pu\"\nG = 1\nacoplamientos = [" + ok + "]\n",
         "red.toml:2: G no puede darse con la unidad pu: la fuga necesita capacitancias en faradios"},
    };
    std::string larga = "acoplamientos = [[1, 3, 1]";
    for (int k = 1; k <= 2001; ++k) larga += ", [" + std::to_string(k - 1) + ", " + std::to_string(k) + ", 1]";
    std::vector<Fila> todas(std::begin(filas), std::end(filas));
    todas.push_back({larga + "]\n",
                     "red.toml:1: acoplamientos mas alla de los vecinos solo pueden darse en una cadena de a lo sumo 2000 "
                     "aisladores, no 2001"});
    todas.push_back({"acoplamientos = [[0, 1, 1e-300], [1, 2, 1e300]]\n",
                     "red.toml:1: acoplamientos la capacitancia c(0, 1) es demasiado pequena al lado de la mayor "
                     "capacitancia del caso: la cadena no tiene solucion finita"});
    for (const Fila& f : todas) {
        TempDir dir;
        dir.write("red.toml", f.caso);
        const auto r = estudio(dir, {"red.toml"});
        EXPECT_EQ(r.status, 1) << f.caso;
        EXPECT_EQ(r.err, "plovek-estudio: " + f.err + "\n") << f.caso;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
