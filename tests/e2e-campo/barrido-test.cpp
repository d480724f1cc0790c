// Whole runs of plovek-campo's sweeps of a geometry: each row is the single run of its point,
// a point that does not build is a row with its reason, the largest share with one insulator
// failed is plovek-estudio's on the point's network, each network written is the single run's,
// and the sweeps that do not fit the geometry or the command line are refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child.h"

namespace {

using testing_support::ChildResult;
using testing_support::TempDir;

ChildResult ejecutar(const TempDir& dir, const char* programa, const std::vector<std::string>& argumentos) {
    testing_support::ChildOptions opciones;
    opciones.executable = programa;
    opciones.arguments = argumentos;
    opciones.time_limit = std::chrono::seconds(120);
    return testing_support::run_child(dir, opciones);
}

ChildResult campo(const TempDir& dir, std::vector<std::string> argumentos, const std::string& orden = "1") {
    // Coarse and kept at the starting mesh: these runs test the sweep, not the solve.
    for (const std::string a : {"--malla", "gruesa", "--error-max", "20", "--orden"}) argumentos.push_back(a);
    argumentos.push_back(orden);
    return ejecutar(dir, PLOVEK_CAMPO_EXE, argumentos);
}

std::string leer(const std::string& nombre) {
    std::ifstream in(nombre, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lineas(const std::string& texto) {
    std::vector<std::string> v;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Three discs with a line ring of 100 mm at `altura`: at 50 mm the ring goes through the last
// shed (its tube reaches 115 mm from the axis, the shed 127 mm, and their heights meet).
std::string con_anillo(const std::string& altura) {
    return "tension_linea_kv = 230\n[cadena]\naisladores = 3\n[[cadena.anillo]]\nradio = 100\ntubo = 30\n" + altura;
}

TEST(Barrido, CadaFilaEsLaSolucionSueltaDeSuPuntoYUnPuntoQueNoSeConstruyeEsUnaFilaConSuMotivo) {
    TempDir dir;
    dir.write("g.toml", con_anillo("altura = 80\n"));
    const auto r = campo(dir, {"g.toml", "--barrido", "anillo.altura=50:150:50", "--json", "--casos", "redes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> filas = lineas(r.out);
    ASSERT_EQ(filas.size(), 3u) << r.out;

    // The ring through the shed: its row names the ring's table, at its line.
    const auto fallo = nlohmann::ordered_json::parse(filas[0]);
    EXPECT_EQ(fallo,
              (nlohmann::ordered_json{
                  {"punto", {{"anillo.altura", 50}}}, {"estado", "fallo"}, {"motivo", "g.toml:4: el anillo 1 atraviesa el aislador 3"}}));

    for (std::size_t k = 1; k < 3; ++k) {
        const auto fila = nlohmann::ordered_json::parse(filas[k]);
        const std::string altura = k == 1 ? "100" : "150";
        std::vector<std::string> claves;
        for (const auto& [clave, valor] : fila.items()) claves.push_back(clave);
        EXPECT_EQ(claves, (std::vector<std::string>{"punto", "estado", "mas_solicitado", "tension_pu_linea", "eficiencia", "fallado_peor",
                                                    "partes", "corona", "margen_min", "error_estimado", "axisimetrica"}));
        EXPECT_EQ(fila["punto"], (nlohmann::json{{"anillo.altura", std::stod(altura)}}));
        EXPECT_EQ(fila["estado"], "ok");

        // The same point as a geometry of its own, solved alone.
        TempDir solo;
        solo.write("g.toml", con_anillo("altura = " + altura + "\n"));
        const auto s = campo(solo, {"g.toml", "--json", "--caso", "red.toml"});
        ASSERT_EQ(s.status, 0) << s.err;
        const auto o = nlohmann::ordered_json::parse(s.out);
        EXPECT_EQ(fila["mas_solicitado"], o["mas_solicitado"]) << altura;
        EXPECT_EQ(fila["tension_pu_linea"], o["tension_pu"].back()) << altura;
        EXPECT_EQ(fila["eficiencia"], o["eficiencia"]) << altura;
        EXPECT_EQ(fila["partes"], o["partes"]) << altura;
        EXPECT_EQ(fila["corona"], o["corona"]) << altura;
        EXPECT_EQ(fila["margen_min"], o["corona"]["margen_min"]) << altura;
        EXPECT_EQ(fila["error_estimado"], o["error_estimado"]) << altura;
        EXPECT_EQ(fila["axisimetrica"], o["axisimetrica"]) << altura;
        EXPECT_EQ(fila["axisimetrica"]["omite"], (nlohmann::json{"cruceta", "torre", "suelo", "conductor"}));

        // Its network is the single run's, and on it plovek-estudio gives, with each insulator
        // failed in turn, the largest share the row names.
        const std::string red = dir.file("redes/anillo.altura=" + altura + ".toml");
        EXPECT_EQ(leer(red), leer(solo.file("red.toml"))) << altura;
        double peor = 0;
        for (const std::string k : {"1", "2", "3"}) {
            const auto e = ejecutar(dir, PLOVEK_ESTUDIO_EXE, {red, "--fallado", k, "--json"});
            ASSERT_EQ(e.status, 0) << e.err;
            peor = std::max(peor, nlohmann::json::parse(e.out)["mas_solicitado"]["tension_pu"].get<double>());
        }
        EXPECT_NEAR(fila["fallado_peor"].get<double>(), peor, 1e-12) << altura;
    }
    std::vector<std::string> redes;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("redes"))) redes.push_back(e.path().filename().string());
    std::sort(redes.begin(), redes.end());
    EXPECT_EQ(redes, (std::vector<std::string>{"anillo.altura=100.toml", "anillo.altura=150.toml"}));
}

// The text and the CSV of one sweep hold the JSON's values, a failure among them; the CSV's
// failure is told on standard error, having no column for its reason; the chart is drawn.
TEST(Barrido, ElTextoYElCsvDeUnBarridoMuestranLoQueSuJsonTiene) {
    TempDir dir;
    dir.write("g.toml", con_anillo(""));
    const std::vector<std::string> barrido{"g.toml", "--barrido", "anillo.altura=50:100:50", "--barrido", "anillo.tubo=20:30:10"};
    auto con = [&](std::vector<std::string> mas) {
        std::vector<std::string> a = barrido;
        a.insert(a.end(), mas.begin(), mas.end());
        return a;
    };
    const auto j = campo(dir, con({"--json"}));
    ASSERT_EQ(j.status, 0) << j.err;
    std::vector<nlohmann::json> filas;
    for (const std::string& l : lineas(j.out)) filas.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(filas.size(), 4u);
    // The first key varies slowest; at 50 mm both tubes go through the shed.
    const double puntos[4][2] = {{50, 20}, {50, 30}, {100, 20}, {100, 30}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(filas[k]["punto"], (nlohmann::json{{"anillo.altura", puntos[k][0]}, {"anillo.tubo", puntos[k][1]}}));
        EXPECT_EQ(filas[k]["estado"], k < 2 ? "fallo" : "ok");
    }

    const auto c = campo(dir, con({"--csv", "--svg", "barrido.svg"}));
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.err,
              "plovek-campo: aviso: anillo.altura=50,anillo.tubo=20: g.toml:4: el anillo 1 atraviesa el aislador 3\n"
              "plovek-campo: aviso: anillo.altura=50,anillo.tubo=30: g.toml:4: el anillo 1 atraviesa el aislador 3\n");
    std::string esperado =
        "anillo.altura;anillo.tubo;estado;aislador_mas_solicitado;tension_pu_max;tension_pu_linea;eficiencia;fallado_peor;margen_min;"
        "error_capacidades_pct\n"
        "50;20;fallo;;;;;;;\n"
        "50;30;fallo;;;;;;;\n";
    for (std::size_t k = 2; k < 4; ++k) {
        const auto& f = filas[k];
        esperado += f["punto"]["anillo.altura"].dump() + ";" + f["punto"]["anillo.tubo"].dump() + ";ok;" +
                    f["mas_solicitado"]["aislador"].dump() + ";" + f["mas_solicitado"]["tension_pu"].dump() + ";" +
                    f["tension_pu_linea"].dump() + ";" + f["eficiencia"].dump() + ";" + f["fallado_peor"].dump() + ";" +
                    f["margen_min"].dump() + ";" + f["error_estimado"]["capacidades_pct"].dump() + "\n";
    }
    EXPECT_EQ(c.out, esperado);
    const std::string svg = leer(dir.file("barrido.svg"));
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\"")) << svg.substr(0, 80);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    // The series of 100 mm has its share, its share with one insulator failed and its margin
    // drawn as lines (that of 50 mm, whose points all failed, none); the margin asked for drawn.
    std::size_t lineas_svg = 0;
    for (std::size_t i = svg.find("<polyline"); i != std::string::npos; i = svg.find("<polyline", i + 1)) ++lineas_svg;
    EXPECT_EQ(lineas_svg, 3u);
    EXPECT_NE(svg.find(">margen 1</text>"), std::string::npos);
    EXPECT_NE(svg.find(">anillo.altura = 50</text>"), std::string::npos) << svg;

    const auto t = campo(dir, con({"--margen", "5"}));
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(t.err, "");
    const std::vector<std::string> texto = lineas(t.out);
    ASSERT_GE(texto.size(), 9u) << t.out;
    EXPECT_EQ(texto[0], "Barrido:                    g");
    EXPECT_EQ(texto[1], "Claves:                     anillo.altura, anillo.tubo (4 puntos)");
    EXPECT_EQ(texto[3],
              " anillo.altura anillo.tubo  estado  aislador  reparto %   linea %  eficiencia  fallado %  margen min      error %");
    EXPECT_EQ(texto[4], "            50          20  fallo   g.toml:4: el anillo 1 atraviesa el aislador 3");
    const auto f3 = [](const nlohmann::json& x) {
        char s[32];
        std::snprintf(s, sizeof s, "%.3f", x.get<double>());
        return std::string(s);
    };
    const auto derecha = [](const std::string& s, std::size_t ancho) { return std::string(ancho - std::min(ancho, s.size()), ' ') + s; };
    for (std::size_t k = 2; k < 4; ++k) {
        const auto& f = filas[k];
        const auto pct = [&](const nlohmann::json& x) { return derecha(f3(100 * x.get<double>()), 0); };
        const std::string fila = derecha(f["punto"]["anillo.altura"].dump(), 14) + derecha(f["punto"]["anillo.tubo"].dump(), 12) +
                                 "  ok      " + derecha(f["mas_solicitado"]["aislador"].dump(), 8) + "  " +
                                 derecha(pct(f["mas_solicitado"]["tension_pu"]), 9) + "  " + derecha(pct(f["tension_pu_linea"]), 8) + "  " +
                                 derecha(pct(f["eficiencia"]), 10) + "  " + derecha(pct(f["fallado_peor"]), 9) + "  " +
                                 derecha(f3(f["margen_min"]), 10) + " *  " + derecha(f3(f["error_estimado"]["capacidades_pct"]), 9);
        EXPECT_EQ(" " + texto[4 + k].substr(1), " " + fila.substr(1)) << k;
    }
    EXPECT_EQ(texto[8], "* margen de corona menor que 5.000");
    EXPECT_NE(t.out.find("\nModelo axisimetrico:        la cadena se resuelve sola"), std::string::npos) << t.out;
}

TEST(Barrido, UnBarridoQueNoCabeEnLaGeometriaOEnLaOrdenSeRechaza) {
    const std::string uso = "Uso: plovek-campo GEOMETRIA.toml [OPCIONES]\nPara mas informacion: plovek-campo --help\n";
    struct Caso {
        std::vector<std::string> opciones;
        int estado;
        std::string error;
    };
    const Caso casos[] = {
        {{"--barrido", "anillo[1].alto=1:2:1"}, 2, "--barrido: anillo[1].alto: no es una clave de la geometria\n" + uso},
        {{"--barrido", "conductor.distancia=200:300:50"},
         2,
         "--barrido: conductor.distancia: la geometria no tiene [cadena.conductor]\n" + uso},
        {{"--barrido", "anillo[3].radio=100:200:50"},
         2,
         "--barrido: anillo[3].radio: la geometria tiene 2 [[cadena.anillo]], no 3\n" + uso},
        {{"--barrido", "anillo.radio=100:200:50"},
         2,
         "--barrido: anillo.radio: hay 2 [[cadena.anillo]]: nombre uno por su numero, anillo[K]\n" + uso},
        {{"--barrido", "anillo[1].lado=1:2:1"}, 2, "--barrido: anillo[1].lado: no es un numero de la geometria\n" + uso},
        {{"--barrido", "anillo[0].radio=1:2:1"}, 2, "--barrido: anillo[0].radio: los elementos se cuentan desde 1\n" + uso},
        {{"--barrido", "aisladores=2:3:1", "--barrido", "aisladores=3:4:1"}, 2, "--barrido: aisladores: se barre mas de una vez\n" + uso},
        {{"--barrido", "aisladores=2:3:0"}, 2, "--barrido: aisladores=2:3:0: el PASO no puede ser 0\n" + uso},
        {{"--barrido", "aisladores=3:2:1"},
         2,
         "--barrido: aisladores=3:2:1: el PASO debe llevar de INICIO a FIN: tiene el signo contrario\n" + uso},
        {{"--barrido", "aisladores=1:2"}, 2, "--barrido: espera CLAVE=INICIO:FIN:PASO con tres numeros, no \"aisladores=1:2\"\n" + uso},
        {{"--barrido", "=1:2:1"}, 2, "--barrido: espera CLAVE=INICIO:FIN:PASO, no \"=1:2:1\"\n" + uso},
        {{"--barrido", "aisladores=1:1000000:1"}, 2, "--barrido: aisladores=1:1000000:1: da mas de 100000 puntos\n" + uso},
        {{"--barrido", "aisladores=2:3:1", "--caso", "r.toml"},
         2,
         "--caso: no puede darse con --barrido: la red de cada punto la escribe --casos\n" + uso},
        {{"--barrido", "aisladores=2:3:1", "--campo", "c.msh"},
         2,
         "--campo: no puede darse con --barrido: el campo es de una sola geometria\n" + uso},
        {{"--barrido", "aisladores=2:3:1", "--csv", "--json"}, 2, "--csv: no puede darse con --json\n" + uso},
        {{"--csv"}, 2, "--csv: solo puede darse con --barrido\n" + uso},
        {{"--continuar", "hechos"}, 2, "--continuar: solo puede darse con --barrido\n" + uso},
        {{"--barrido", "aisladores=2:3:1", "--trabajos", "0"}, 2, "--trabajos: espera un numero entero de 1 a 1024, no \"0\"\n" + uso},
        {{"--barrido", "aisladores=2:3:1", "--trabajos", "2.5"}, 2, "--trabajos: espera un numero entero de 1 a 1024, no \"2.5\"\n" + uso},
        {{"--barrido", "aisladores=2:3:1", "--parte", "3/2"}, 2, "--parte: espera K/N con K de 1 a N, no \"3/2\"\n" + uso},
        {{"--barrido", "aisladores=2:3:1", "--parte", "1"}, 2, "--parte: espera K/N con K de 1 a N, no \"1\"\n" + uso},
    };
    for (const Caso& c : casos) {
        TempDir dir;
        dir.write("g.toml", "[cadena]\naisladores = 3\n[[cadena.anillo]]\n[[cadena.anillo]]\nlado = \"tierra\"\n");
        std::vector<std::string> argumentos{"g.toml"};
        argumentos.insert(argumentos.end(), c.opciones.begin(), c.opciones.end());
        const auto r = campo(dir, argumentos);
        EXPECT_EQ(r.status, c.estado) << c.opciones[1];
        EXPECT_EQ(r.err, "plovek-campo: " + c.error);
        EXPECT_EQ(r.out, "");
    }
    // A scene has no network to write.
    TempDir dir;
    dir.write("e.toml",
              "[escena]\naxisimetrica = true\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 10\n"
              "conductor = \"a\"\n[escena.conductores]\na = { potencial_kv = 1 }\n");
    const auto e = campo(dir, {"e.toml", "--barrido", "cuerpo[1].radio=10:20:10", "--casos", "redes"});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "plovek-campo: e.toml: --casos: la red de capacitancias es de una cadena, y la geometria es una escena\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("redes")));
}

// A scene swept over a body's radius: its rows have no share, but the margin of its part.
TEST(Barrido, UnaEscenaSeBarrePorLaMedidaDeUnCuerpo) {
    TempDir dir;
    dir.write("e.toml",
              "[escena]\naxisimetrica = true\nfrontera_mm = 400\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\n"
              "radio = 10\nconductor = \"a\"\nparte = \"bola\"\n[escena.conductores]\na = { potencial_kv = 30 }\n");
    const auto r = campo(dir, {"e.toml", "--barrido", "cuerpo[1].radio=50:100:50", "--json"}, "2");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> filas = lineas(r.out);
    ASSERT_EQ(filas.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const auto f = nlohmann::json::parse(filas[k]);
        const double a = k == 0 ? 50 : 100;
        EXPECT_EQ(f["punto"]["cuerpo[1].radio"], a);
        EXPECT_FALSE(f.contains("mas_solicitado"));
        // The sphere's field in its boundary, 30 / (a (1 - a / 400)) kV/mm, against Peek's
        // sphere at sea level.
        const double e_kv_cm = 10 * 30 / (a * (1 - a / 400));
        const double inicio = 27.2 * (1 + 0.54 / std::sqrt(a / 10));
        EXPECT_NEAR(f["margen_min"].get<double>(), inicio / e_kv_cm, 0.03 * inicio / e_kv_cm) << a;
        EXPECT_EQ(f["partes"]["bola"]["corona"]["radio_mm"], a);
    }
}

// Sixteen rings on three discs, solved on their section.
const std::string anillos = con_anillo("altura = 100\n");
const std::vector<std::string> dieciseis{"g.toml", "--barrido", "anillo.radio=100:250:50", "--barrido", "anillo.tubo=20:50:10", "--json"};

std::vector<std::string> con(std::vector<std::string> a, const std::vector<std::string>& mas) {
    a.insert(a.end(), mas.begin(), mas.end());
    return a;
}

std::size_t en_carpeta(const std::string& carpeta) {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(carpeta)) n += e.is_regular_file();
    return n;
}

// Worker processes give the rows of one process byte for byte; a sweep split in parts sharing
// a folder is merged by a last run, which takes each point from the folder and solves none.
TEST(Barrido, LosTrabajosYLasPartesDanLasFilasDeUnaSolaPasada) {
    TempDir dir;
    dir.write("g.toml", anillos);
    const auto uno = campo(dir, con(dieciseis, {"--trabajos", "1"}));
    ASSERT_EQ(uno.status, 0) << uno.err;
    const std::vector<std::string> filas = lineas(uno.out);
    ASSERT_EQ(filas.size(), 16u);
    const auto tres = campo(dir, con(dieciseis, {"--trabajos", "3"}));
    ASSERT_EQ(tres.status, 0) << tres.err;
    EXPECT_EQ(tres.out, uno.out);
    EXPECT_EQ(tres.err, "");

    for (int k = 1; k <= 3; ++k) {
        const auto p = campo(dir, con(dieciseis, {"--parte", std::to_string(k) + "/3", "--continuar", "hechos", "--trabajos", "2"}));
        ASSERT_EQ(p.status, 0) << p.err;
        std::string esperado;
        for (std::size_t i = static_cast<std::size_t>(k - 1); i < 16; i += 3) esperado += filas[i] + "\n";
        EXPECT_EQ(p.out, esperado) << k;
    }
    EXPECT_EQ(en_carpeta(dir.file("hechos")), 16u);
    // A point kept in the folder is taken as it is there: one altered there shows so.
    std::string alterado;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("hechos"))) {
        const std::string texto = leer(e.path().string());
        if (texto.find("\"anillo.radio\":150,\"anillo.tubo\":30") == std::string::npos) continue;
        auto o = nlohmann::ordered_json::parse(texto);
        o["fila"]["eficiencia"] = 0.5;
        std::ofstream(e.path()) << o.dump() << "\n";
        alterado = o["fila"].dump();
    }
    ASSERT_FALSE(alterado.empty());
    const auto todo = campo(dir, con(dieciseis, {"--continuar", "hechos"}));
    ASSERT_EQ(todo.status, 0) << todo.err;
    std::string esperado;
    for (const std::string& f : filas)
        esperado += (f.find("\"anillo.radio\":150,\"anillo.tubo\":30") != std::string::npos ? alterado : f) + "\n";
    EXPECT_EQ(todo.out, esperado);
    // Other options are other points.
    const auto otro = campo(dir, con(dieciseis, {"--continuar", "hechos", "--margen", "2"}));
    ASSERT_EQ(otro.status, 0) << otro.err;
    EXPECT_EQ(en_carpeta(dir.file("hechos")), 32u);
}

// A sweep stopped by Ctrl-C leaves no worker behind, and continued over its folder gives the
// rows of one whole run.
TEST(Barrido, UnBarridoInterrumpidoNoDejaProcesosYSeContinua) {
    TempDir dir;
    dir.write("g.toml", anillos);
    const auto entero = campo(dir, dieciseis);
    ASSERT_EQ(entero.status, 0) << entero.err;

    // Orphans come back to this process, so that it sees every worker end.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::vector<std::string> argumentos =
        con(dieciseis, {"--malla", "gruesa", "--error-max", "20", "--orden", "1", "--continuar", dir.file("hechos"), "--trabajos", "2"});
    argumentos[0] = dir.file("g.toml");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int nulo = ::open("/dev/null", O_WRONLY);
        ::dup2(nulo, 1);
        ::dup2(nulo, 2);
        std::vector<char*> argv{const_cast<char*>(PLOVEK_CAMPO_EXE)};
        for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(PLOVEK_CAMPO_EXE, argv.data());
        ::_exit(127);
    }
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((!std::filesystem::exists(dir.file("hechos")) || en_carpeta(dir.file("hechos")) < 2) && std::chrono::steady_clock::now() < hasta)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGINT) << estado;
    // Every worker ends within a moment of the sweep, none left running.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool quedan = true;
    while (quedan && std::chrono::steady_clock::now() < fin) {
        const pid_t otro = ::waitpid(-1, nullptr, WNOHANG);
        if (otro < 0 && errno == ECHILD) quedan = false;
        else if (otro == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(quedan);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    const std::size_t guardados = en_carpeta(dir.file("hechos"));
    EXPECT_GE(guardados, 2u);
    EXPECT_LT(guardados, 16u);

    const auto seguido = campo(dir, con(dieciseis, {"--continuar", "hechos"}));
    ASSERT_EQ(seguido.status, 0) << seguido.err;
    EXPECT_EQ(seguido.out, entero.out);
    EXPECT_EQ(en_carpeta(dir.file("hechos")), 16u);
}

}  // namespace
