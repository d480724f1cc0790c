// Whole runs of plovek-campo at the limits: measures beyond what a material, a mesh or the memory
// can honour refused with the key or the body at fault, standard output written before any file
// is put in place, no temporary file left by signals, an abort or a run out of memory, and every
// such end told in Spanish with status 1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"

namespace {

using testing_support::ChildOptions;
using testing_support::ChildResult;
using testing_support::TempDir;

ChildResult campo(const TempDir& dir, const std::vector<std::string>& argumentos, void (*preparar)() = nullptr) {
    ChildOptions opciones;
    opciones.executable = PLOVEK_CAMPO_EXE;
    opciones.arguments = argumentos;
    opciones.prepare = preparar;
    opciones.time_limit = std::chrono::seconds(90);
    return testing_support::run_child(dir, opciones);
}

std::string leer(const std::string& nombre) {
    std::ifstream in(nombre, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in the directory, but the captured outputs.
std::vector<std::string> archivos(const TempDir& dir) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string n = e.path().filename().string();
        if (n != ".stdout" && n != ".stderr") v.push_back(n);
    }
    std::sort(v.begin(), v.end());
    return v;
}

const std::string uso = "Uso: plovek-campo GEOMETRIA.toml [OPCIONES]\nPara mas informacion: plovek-campo --help\n";

// A sphere of 100 mm at 1 kV on its axis, solved on its section in a fraction of a second.
const std::string bola =
    "[escena]\naxisimetrica = true\nfrontera_mm = 400\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\n"
    "radio = 100\nconductor = \"a\"\n[escena.conductores]\na = { potencial_kv = 1 }\n";

// A driven sphere and a floating one in 3-D: at --malla media, a second or two, and its
// factorisation some hundred MB.
const std::string dos_esferas =
    "[escena]\nfrontera_mm = 30000\n"
    "[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 1000\nconductor = \"a\"\n"
    "[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [3000, 0, 0]\nradio = 1000\nconductor = \"b\"\n"
    "[escena.conductores]\na = { potencial_kv = 2 }\nb = \"flotante\"\n";

TEST(Limites, MeasuresBeyondWhatCanBeHonouredAreRefusedNamingTheKeyOrTheBody) {
    const std::string esfera = "[escena]\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 10\nconductor = \"a\"\n";
    const std::string a = "[escena.conductores]\na = { potencial_kv = 1 }\n";
    const auto cuerpo = [](const std::string& forma, const std::string& claves) {
        return "[escena]\n[[escena.cuerpo]]\nforma = \"" + forma + "\"\n" + claves + "conductor = \"a\"\n";
    };
    struct Caso {
        std::string geometria;
        std::vector<std::string> opciones;
        std::string error;
    };
    const Caso casos[] = {
        // Potentials bounded as tensions are, permittivities to what a material has.
        {esfera + "[escena.conductores]\na = { potencial_kv = 1e308 }\n",
         {},
         "g.toml:8: escena.conductores.a.potencial_kv debe estar entre -10000 y 10000 kV (se da en kV, no en V), no 1e+308\n"},
        {esfera + "[escena.conductores]\na = { potencial_kv = -20000 }\n",
         {},
         "g.toml:8: escena.conductores.a.potencial_kv debe estar entre -10000 y 10000 kV (se da en kV, no en V), no -20000\n"},
        {esfera + "[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 50]\nradio = 10\ner = 1e300\n" + a,
         {},
         "g.toml:11: escena.cuerpo.er debe ser a lo sumo 100000, no 1e+300\n"},
        {"[cadena]\naisladores = 2\ner = 200000\n", {}, "g.toml:3: cadena.er debe ser a lo sumo 100000, no 200000\n"},
        // Sizes within 10 km.
        {cuerpo("esfera", "centro = [0, 0, 0]\nradio = 1e300\n") + a,
         {},
         "g.toml:5: escena.cuerpo.radio no puede pasar de 10000000 mm (10 km), no 1e+300\n"},
        {cuerpo("esfera", "centro = [1e300, 0, 0]\nradio = 10\n") + a,
         {},
         "g.toml:4: escena.cuerpo.centro no puede pasar de 10000000 mm (10 km), no 1e+300\n"},
        {"[escena]\nfrontera_mm = 1e300\n" + esfera.substr(9) + a,
         {},
         "g.toml:2: escena.frontera_mm no puede pasar de 10000000 mm (10 km), no 1e+300\n"},
        {"[cadena]\naisladores = 2\npaso = 1e300\n", {}, "g.toml:3: cadena.paso no puede pasar de 10000000 mm (10 km), no 1e+300\n"},
        // Each body's own proportions, whatever the scene.
        {cuerpo("cilindro", "base = [0, 0, 0]\neje = [0, 0, 10000]\nradio = 0.01\n") + a,
         {},
         "g.toml:6: escena.cuerpo.radio deja el cuerpo 500000 veces mayor en un sentido que en otro: la malla no sigue un cuerpo de "
         "mas de 10000\n"},
        {cuerpo("caja", "esquina = [0, 0, 0]\nlados = [1, 1, 20000]\n") + a,
         {},
         "g.toml:5: escena.cuerpo.lados deja el cuerpo 20000 veces mayor en un sentido que en otro: la malla no sigue un cuerpo de "
         "mas de 10000\n"},
        {"[cadena]\naisladores = 2\n[cadena.conductor]\nlargo = 1e6\n",
         {},
         "g.toml:3: el conductor mide 16666 veces mas en un sentido que en otro: la malla no sigue un cuerpo de mas de 10000\n"},
        // A mesh foreseen beyond any memory, with its figure, before it is made.
        {cuerpo("toro", "centro = [0, 0, 0]\neje = [0, 0, 1]\nradio_mayor = 10000\nradio_menor = 1\n") + a,
         {"--malla", "fina"},
         "g.toml:2: la malla tendria unos 4.157e+08 elementos, y se admiten a lo sumo 1e+08; el cuerpo 1 (linea 2) da 4.157e+08, "
         "pues un cuerpo largo y fino pide elementos pequenos en todo su largo\n"},
        // A body that the geometry cannot tell from a point at the boundary's scale.
        {cuerpo("esfera", "centro = [0, 0, 0]\nradio = 0.001\n") +
             "[[escena.cuerpo]]\nforma = \"caja\"\nesquina = [-100000, -100000, -100000]\nlados = [200000, 200000, 200000]\ner = 2\n" + a,
         {},
         "g.toml:2: el cuerpo 1 (linea 2) mide 0.002 mm, menos de una diezmillonesima del diametro de la frontera (4e+06 mm): a esa "
         "escala la geometria no lo distingue de un punto\n"},
        // The body that leaves the boundary, not the first of the scene.
        {"[escena]\nfrontera_mm = 70\n" + cuerpo("esfera", "centro = [0, 0, 0]\nradio = 50\n").substr(9) +
             "[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [60, 60, 0]\nradio = 5\nconductor = \"a\"\n" + a,
         {"--malla", "gruesa"},
         "g.toml:8: el cuerpo 2 (linea 8) sale de la frontera: llega a 79.25 mm de su centro (7.5, 7.5, 0), y su radio (frontera_mm) "
         "es 70 mm\n"},
        // A string's bodies by their names, at the line of the key at fault.
        {"[cadena]\naisladores = 2\nfrontera_mm = 100\n",
         {},
         "g.toml:3: el casquete 1 sale de la frontera: llega a 202.5 mm de su centro (0, 0, -195.6), y su radio (frontera_mm) es "
         "100 mm\n"},
        {"[cadena]\naisladores = 2\nholgura = 0\n", {}, "g.toml:3: cadena.holgura debe ser mayor que 0, no 0\n"},
        // Nothing to solve.
        {"[escena]\naxisimetrica = true\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 10\ner = 3\n",
         {},
         "g.toml: la escena no tiene mas conductor que tierra, la frontera: sin un conductor con potencial o flotante no hay "
         "capacidades que calcular\n"},
        {"[escena]\naxisimetrica = true\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 10\n"
         "conductor = \"tierra\"\n",
         {},
         "g.toml: la escena no tiene mas conductor que tierra, la frontera: sin un conductor con potencial o flotante no hay "
         "capacidades que calcular\n"},
    };
    for (const Caso& c : casos) {
        TempDir dir;
        dir.write("g.toml", c.geometria);
        std::vector<std::string> argumentos{"g.toml"};
        argumentos.insert(argumentos.end(), c.opciones.begin(), c.opciones.end());
        const auto r = campo(dir, argumentos);
        EXPECT_EQ(r.status, 1) << c.geometria;
        EXPECT_EQ(r.err, "plovek-campo: " + c.error) << c.geometria;
        EXPECT_EQ(r.out, "") << c.geometria;
        EXPECT_EQ(archivos(dir), std::vector<std::string>{"g.toml"}) << c.geometria;
    }
}

TEST(Limites, AnOutputNamedDashIsStandardOutputAlone) {
    TempDir dir;
    dir.write("bola.toml", bola);
    dir.write("uno.toml", "[cadena]\naisladores = 1\n");
    const std::vector<std::string> rapida{"--malla", "gruesa", "--orden", "1", "--error-max", "50"};
    const auto con = [&](std::string geometria, std::vector<std::string> mas) {
        std::vector<std::string> v{std::move(geometria)};
        v.insert(v.end(), rapida.begin(), rapida.end());
        v.insert(v.end(), mas.begin(), mas.end());
        return v;
    };
    struct Caso {
        std::string geometria, opcion, archivo;
    };
    for (const Caso& c : {Caso{"bola.toml", "--svg", "s.svg"}, Caso{"uno.toml", "--caso", "red.toml"}}) {
        const auto a_archivo = campo(dir, con(c.geometria, {c.opcion, c.archivo}));
        ASSERT_EQ(a_archivo.status, 0) << a_archivo.err;
        const auto a_la_salida = campo(dir, con(c.geometria, {c.opcion, "-"}));
        ASSERT_EQ(a_la_salida.status, 0) << a_la_salida.err;
        EXPECT_EQ(a_la_salida.err, "");
        EXPECT_FALSE(a_la_salida.out.empty());
        EXPECT_EQ(a_la_salida.out, leer(dir.file(c.archivo))) << c.opcion;
        EXPECT_FALSE(std::filesystem::exists(dir.file("-"))) << c.opcion;
    }
    struct Rehusado {
        std::vector<std::string> opciones;
        std::string error;
    };
    const Rehusado rehusados[] = {
        {{"--svg", "-", "--json"}, "--json: la salida estandar ya lleva --svg -\n"},
        {{"--svg", "-", "--caso", "-"}, "--svg: la salida estandar ya lleva --caso -\n"},
        {{"--barrido", "aisladores=1:2:1", "--svg", "-"},
         "--svg: un barrido lleva sus filas a la salida estandar: su grafico va a un archivo\n"},
    };
    for (const Rehusado& r : rehusados) {
        const auto e = campo(dir, con("uno.toml", r.opciones));
        EXPECT_EQ(e.status, 2);
        EXPECT_EQ(e.err, "plovek-campo: " + r.error + uso);
        EXPECT_EQ(e.out, "");
    }
}

void salida_llena() {
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd >= 0) ::dup2(fd, STDOUT_FILENO);
}

// The files are put in place only once standard output is whole: a run whose standard output
// fails leaves the old files as they were, and no temporary file beside them.
TEST(Limites, AFailedStandardOutputLeavesTheOldFilesAsTheyWere) {
    struct Caso {
        void (*preparar)();
        std::vector<int> cerrados;
        std::string error;
    };
    const Caso casos[] = {
        {salida_llena, {}, "no queda espacio en el disco"},
        {nullptr, {STDOUT_FILENO}, "no esta abierto"},
    };
    for (const Caso& c : casos) {
        TempDir dir;
        dir.write("uno.toml", "[cadena]\naisladores = 1\n");
        dir.write("s.svg", "antes\n");
        dir.write("red.toml", "antes\n");
        ChildOptions opciones;
        opciones.executable = PLOVEK_CAMPO_EXE;
        opciones.arguments = {"uno.toml", "--malla", "gruesa", "--orden", "1", "--error-max", "50", "--svg", "s.svg", "--caso", "red.toml"};
        opciones.prepare = c.preparar;
        opciones.closed = c.cerrados;
        const auto r = testing_support::run_child(dir, opciones);
        EXPECT_EQ(r.status, 1) << c.error;
        EXPECT_EQ(r.err, "plovek-campo: (salida estandar): no se puede escribir: " + c.error + "\n");
        EXPECT_EQ(leer(dir.file("s.svg")), "antes\n");
        EXPECT_EQ(leer(dir.file("red.toml")), "antes\n");
        EXPECT_EQ(archivos(dir), (std::vector<std::string>{"red.toml", "s.svg", "uno.toml"}));
    }
}

// Signals while the solve runs, at times through its meshing and its factorisations: a signal
// given twice at once (as a process group's is, by another thread while the first is handled)
// and an abort end the run as the signal does, with no temporary file left.
TEST(Limites, SignalsDuringTheSolveLeaveNoTemporaryFile) {
    struct Caso {
        int senal, veces;
    };
    for (const Caso c : {Caso{SIGTERM, 2}, Caso{SIGABRT, 1}}) {
        for (const int ms : {300, 500, 700, 900, 1100, 1300, 1500, 1700}) {
            TempDir dir;
            dir.write("dos.toml", dos_esferas);
            dir.write("s.svg", "antes\n");
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
                const int nulo = ::open("/dev/null", O_WRONLY);
                ::dup2(nulo, STDOUT_FILENO);
                ::dup2(nulo, STDERR_FILENO);
                const rlimit sin_core{0, 0};
                ::setrlimit(RLIMIT_CORE, &sin_core);
                ::execl(PLOVEK_CAMPO_EXE, PLOVEK_CAMPO_EXE, "dos.toml", "--malla", "media", "--error-max", "0.001", "--svg", "s.svg",
                        "--campo", "c.vtu", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            for (int k = 0; k < c.veces; ++k) ::kill(pid, c.senal);
            int estado = 0;
            ::waitpid(pid, &estado, 0);
            EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == c.senal) << c.senal << " a los " << ms << " ms: " << estado;
            EXPECT_EQ(archivos(dir), (std::vector<std::string>{"dos.toml", "s.svg"})) << c.senal << " a los " << ms << " ms";
            EXPECT_EQ(leer(dir.file("s.svg")), "antes\n");
        }
    }
}

template <long kb>
void espacio_de() {
    const rlimit limite{static_cast<rlim_t>(kb) * 1024, static_cast<rlim_t>(kb) * 1024};
    ::setrlimit(RLIMIT_AS, &limite);
}

// Under a limit on the address space (ulimit -v) the threads that the solve's libraries start
// are capped before any starts, a factorisation foreseen not to fit is refused, an allocation
// that fails is told, and a factorisation that retries one without end is ended by the watch: each with its reason, status 1, the old file
// as it was and no temporary file.
TEST(Limites, UnderALimitOnTheAddressSpaceTheRunEndsWithItsReason) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit holds";
#endif
    struct Caso {
        void (*limitar)();
        std::string geometria, malla, principio, fin;
    };
    // Two discs under a cross-arm, in 3-D: at 300 MB gmsh's mesher of the volume runs out of
    // memory in its own words.
    const std::string bajo_cruceta = "[cadena]\naisladores = 2\n[cadena.cruceta]\n";
    const Caso casos[] = {
        // At 250 MB the solve's factorisation, foreseen once its mesh is analysed, is refused.
        {espacio_de<250000>, dos_esferas, "media", "plovek-campo: g.toml: la solucion necesita unos ",
         " GB: pruebe --malla gruesa o un --error-max mayor\n"},
        {espacio_de<440000>, dos_esferas, "media",
         "plovek-campo: g.toml: el campo no se resuelve: la memoria se agota durante la factorizacion (",
         " GB, el limite del espacio de direcciones)\n"},
        {espacio_de<300000>, bajo_cruceta, "gruesa", "plovek-campo: g.toml: el campo no se resuelve: la malla no cabe en la memoria\n", ""},
    };
    for (const Caso& c : casos) {
        TempDir dir;
        dir.write("g.toml", c.geometria);
        dir.write("s.svg", "antes\n");
        const auto inicio = std::chrono::steady_clock::now();
        const auto r = campo(dir, {"g.toml", "--malla", c.malla, "--error-max", "50", "--svg", "s.svg"}, c.limitar);
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(60));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(r.err.starts_with(c.principio)) << r.err;
        EXPECT_TRUE(r.err.ends_with(c.fin)) << r.err;
        if (c.fin.empty()) {
            EXPECT_EQ(r.err, c.principio);
        }
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(leer(dir.file("s.svg")), "antes\n");
        EXPECT_EQ(archivos(dir), (std::vector<std::string>{"g.toml", "s.svg"}));
    }
}

}  // namespace
