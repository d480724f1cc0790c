// The outputs of plovek-estudio at the edges of the host: a run ended by a signal, a closed
// standard output or a file-size limit leaves no temporary file and the old file as it was; a
// FIFO without a reader is told at once; an output that is where standard output goes is
// refused; and `-` sends one output to standard output alone.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "e2e-estudio/estudio-run.h"
#include "support/child.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ChildOptions;
using testing_support::ChildResult;
using testing_support::TempDir;

const std::vector<std::string> nueve{"--aisladores", "9", "--C", "40", "--m", "0.1", "--kv", "127"};
// A sweep whose table runs to hundreds of MB.
const std::vector<std::string> barrido_largo{"--aisladores", "9", "--C", "40", "--m", "0.1",
                                             "--barrido", "aisladores=1:3000:1", "--csv", "big.csv"};
const std::string uso = "Uso: plovek-estudio [CASO ...] [OPCIONES]\nPara mas informacion: plovek-estudio --help\n";

std::vector<std::string> con(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string unidos(const std::vector<std::string>& argumentos) {
    std::string s;
    for (const std::string& a : argumentos) s += " " + a;
    return s;
}

// The names in a directory, without the captured standard output and error.
std::set<std::string> entradas(const TempDir& dir) {
    std::set<std::string> nombres;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string nombre = e.path().filename().string();
        if (nombre != ".stdout" && nombre != ".stderr") nombres.insert(nombre);
    }
    return nombres;
}

ChildResult correr(const TempDir& dir, const std::vector<std::string>& argumentos, void (*preparar)() = nullptr,
                   long tamano = 0) {
    ChildOptions opciones;
    opciones.executable = PLOVEK_ESTUDIO_EXE;
    opciones.arguments = argumentos;
    opciones.prepare = preparar;
    opciones.file_size = tamano;
    opciones.time_limit = std::chrono::seconds(10);
    return testing_support::run_child(dir, opciones);
}

// plovek-estudio running a long sweep in `dir`, its standard output a pipe that the test holds
// and does not read: once the pipe is full the sweep waits on it, its table half written.
struct Barrido {
    pid_t pid = -1;
    int lectura = -1;
};

Barrido lanzar(const TempDir& dir, bool sin_sigpipe) {
    int tubo[2];
    if (pipe(tubo) != 0) std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        testing_support::become_ordinary_process();
        if (sin_sigpipe) signal(SIGPIPE, SIG_IGN);
        // A core of SIGQUIT would be left in the directory.
        const rlimit sin_core{0, 0};
        setrlimit(RLIMIT_CORE, &sin_core);
        dup2(open("/dev/null", O_RDONLY), 0);
        dup2(tubo[1], 1);
        dup2(open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        for (int fd = 3; fd < 64; ++fd) close(fd);
        std::vector<char*> argv{const_cast<char*>(PLOVEK_ESTUDIO_EXE)};
        for (const std::string& a : barrido_largo) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PLOVEK_ESTUDIO_EXE, argv.data());
        _exit(127);
    }
    close(tubo[1]);
    return {pid, tubo[0]};
}

// True once a temporary file with some of the table is beside big.csv.
bool tabla_empezada(const TempDir& dir) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limite) {
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string nombre = e.path().filename().string();
            std::error_code ec;
            if (nombre.starts_with(".big.csv") && fs::file_size(e.path(), ec) > 1000) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

struct Final {
    int senal;       // what ends the sweep: a signal sent, or SIGPIPE for a closed pipe
    bool sin_sigpipe;  // SIGPIPE ignored when the command starts: the closed pipe is EPIPE
};

void PrintTo(const Final& f, std::ostream* os) { *os << strsignal(f.senal) << (f.sin_sigpipe ? " ignored" : ""); }

class SweepEnded : public testing::TestWithParam<Final> {};

// However a sweep ends, nothing is left beside its table and the old table keeps its bytes; a
// signal ends the command as it would have ended it, and a closed pipe with SIGPIPE ignored is
// reported with status 1.
TEST_P(SweepEnded, LeavesNoTemporaryAndTheOldTable) {
    const Final& f = GetParam();
    TempDir dir;
    dir.write("big.csv", "tabla anterior\n");
    const Barrido b = lanzar(dir, f.sin_sigpipe);
    const bool empezada = tabla_empezada(dir);
    if (f.senal == SIGPIPE) {
        close(b.lectura);
    } else {
        kill(b.pid, f.senal);
    }
    int estado = 0;
    waitpid(b.pid, &estado, 0);
    if (f.senal != SIGPIPE) close(b.lectura);
    ASSERT_TRUE(empezada) << "the sweep never wrote its table";
    if (f.sin_sigpipe) {
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 1) << estado;
        EXPECT_EQ(dir.read(".stderr"), "plovek-estudio: (salida estandar): no se puede escribir: ya no tiene lector\n");
    } else {
        EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == f.senal) << estado;
        EXPECT_EQ(dir.read(".stderr"), "");
    }
    EXPECT_EQ(entradas(dir), std::set<std::string>{"big.csv"});
    EXPECT_EQ(dir.read("big.csv"), "tabla anterior\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SweepEnded,
                         testing::Values(Final{SIGINT, false}, Final{SIGTERM, false}, Final{SIGHUP, false},
                                         Final{SIGQUIT, false}, Final{SIGPIPE, false}, Final{SIGPIPE, true}),
                         [](const testing::TestParamInfo<Final>& info) { return "row" + std::to_string(info.index); });

// Past the limit on a file's size the table is not made: a message, status 1, the old table as
// it was and no temporary file.
TEST(Salidas, AFileSizeLimitKeepsTheOldTable) {
    TempDir dir;
    dir.write("big.csv", "tabla anterior\n");
    const auto r = correr(dir, barrido_largo, [] { dup2(open("/dev/null", O_WRONLY), 1); }, 1 << 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plovek-estudio: big.csv: no se puede escribir: supera el limite de tamano de los archivos\n");
    EXPECT_EQ(entradas(dir), std::set<std::string>{"big.csv"});
    EXPECT_EQ(dir.read("big.csv"), "tabla anterior\n");
}

// A command started with its standard output closed reports it and makes no file: the files it
// opens never take the place of standard output.
TEST(Salidas, AClosedStandardOutputGetsNoFile) {
    const std::vector<std::vector<std::string>> corridas{
        con(nueve, {"--csv", "t.csv"}),
        con(nueve, {"--barrido", "m=0:1:0.05", "--csv", "t.csv", "--svg", "g.svg"}),
        con(nueve, {"--barrido", "m=0:1:0.01", "--csv", "-"}),
    };
    for (const auto& argumentos : corridas) {
        TempDir dir;
        ChildOptions opciones;
        opciones.executable = PLOVEK_ESTUDIO_EXE;
        opciones.arguments = argumentos;
        opciones.closed = {1};
        const auto r = testing_support::run_child(dir, opciones);
        EXPECT_EQ(r.status, 1) << unidos(argumentos);
        EXPECT_EQ(r.err, "plovek-estudio: (salida estandar): no se puede escribir: no esta abierto\n") << unidos(argumentos);
        // The cases are written as they are computed: standard output fails with the first,
        // and the table is not put in place.
        EXPECT_EQ(entradas(dir), std::set<std::string>{}) << unidos(argumentos);
    }
}

// A FIFO that no one reads is reported at once, before anything is computed or written, in a
// run and in a sweep alike.
TEST(Salidas, AFifoWithoutAReaderIsReportedAtOnce) {
    const std::vector<std::vector<std::string>> corridas{
        con(nueve, {"--csv", "tuberia"}),
        con(nueve, {"--svg", "tuberia", "--csv", "t.csv"}),
        con(nueve, {"--barrido", "m=0:1:0.00001", "--csv", "tuberia"}),
        con(nueve, {"--barrido", "m=0:1:0.05", "--svg", "tuberia"}),
    };
    for (const auto& argumentos : corridas) {
        TempDir dir;
        ASSERT_EQ(mkfifo(dir.file("tuberia").c_str(), 0644), 0);
        const auto r = correr(dir, argumentos);
        EXPECT_EQ(r.status, 1) << unidos(argumentos);
        EXPECT_EQ(r.out, "") << unidos(argumentos);
        EXPECT_EQ(r.err, "plovek-estudio: tuberia: no se puede escribir: no tiene lector\n") << unidos(argumentos);
        EXPECT_EQ(entradas(dir), std::set<std::string>{"tuberia"}) << unidos(argumentos);
    }
}

struct Destino {
    const char* nombre;
    std::vector<std::string> argumentos;
    void (*preparar)();
    std::string mensaje;
};

void PrintTo(const Destino& d, std::ostream* os) { *os << d.nombre; }

class WhereStandardOutputGoes : public testing::TestWithParam<Destino> {};

void salida_a(const char* nombre, int modo) {
    const int fd = open(nombre, O_WRONLY | O_CREAT | modo, 0644);
    dup2(fd, 1);
    close(fd);
}

// An output that is the file where standard output already goes, under any name, is refused
// before anything is written, and so is a standard output that goes to a file that is read.
TEST_P(WhereStandardOutputGoes, IsNoOutputAndNoInput) {
    const Destino& d = GetParam();
    TempDir dir;
    dir.write("a.toml", "aisladores = 3\nC = 40\nm = 0.1\n");
    fs::create_symlink("o.csv", dir.path() / "enlace.csv");
    const auto r = correr(dir, d.argumentos, d.preparar);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "plovek-estudio: " + d.mensaje + "\n" + uso);
    EXPECT_EQ(dir.read("a.toml"), "aisladores = 3\nC = 40\nm = 0.1\n");
    EXPECT_EQ(dir.read("o.csv"), "");
    EXPECT_EQ(entradas(dir), (std::set<std::string>{"a.toml", "enlace.csv", "o.csv"}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, WhereStandardOutputGoes,
    testing::Values(
        Destino{"--csv o.csv > o.csv", con(nueve, {"--csv", "o.csv"}), [] { salida_a("o.csv", O_TRUNC); },
                "--csv: o.csv es adonde va la salida estandar"},
        Destino{"--svg ./o.csv >> o.csv", con(nueve, {"--svg", "./o.csv"}), [] { salida_a("o.csv", O_APPEND); },
                "--svg: ./o.csv es adonde va la salida estandar"},
        Destino{"a link, in a sweep", con(nueve, {"--barrido", "m=0:1:0.5", "--csv", "enlace.csv"}),
                [] { salida_a("o.csv", O_TRUNC); }, "--csv: enlace.csv es adonde va la salida estandar"},
        Destino{"the case appended to", {"a.toml", "--csv", "o.csv"},
                [] {
                    salida_a("a.toml", O_APPEND);
                    close(open("o.csv", O_WRONLY | O_CREAT, 0644));
                },
                "la salida estandar va al caso a.toml, que se lee"}),
    [](const testing::TestParamInfo<Destino>& info) { return "row" + std::to_string(info.index); });

// `-` as --csv or --svg is standard output, which carries exactly the bytes the file would
// have, in a run and in a sweep, and nothing else.
TEST(Salidas, ADashIsStandardOutputAlone) {
    const std::vector<std::vector<std::string>> corridas{
        nueve,
        con(nueve, {"--fallado", "3"}),
        con(nueve, {"--barrido", "m=0:1:0.05"}),
    };
    for (const auto& corrida : corridas) {
        for (const char* opcion : {"--csv", "--svg"}) {
            TempDir dir;
            const auto archivo = correr(dir, con(corrida, {opcion, "salida"}));
            ASSERT_EQ(archivo.status, 0) << archivo.err;
            const auto estandar = correr(dir, con(corrida, {opcion, "-", "--csv" == std::string(opcion) ? "--svg" : "--csv", "otra"}));
            EXPECT_EQ(estandar.status, 0) << estandar.err;
            EXPECT_EQ(estandar.err, "");
            EXPECT_EQ(estandar.out, dir.read("salida")) << unidos(corrida) << " " << opcion;
            EXPECT_FALSE(dir.exists("-"));
            EXPECT_TRUE(dir.exists("otra"));
        }
    }
}

// Standard output carries one output: a second one on `-`, or the JSON Lines or the summary
// beside it, is a mistake of the command line.
TEST(Salidas, StandardOutputCarriesOneOutput) {
    const struct {
        std::vector<std::string> argumentos;
        std::string mensaje;
    } casos[] = {
        {{"--csv", "-", "--svg", "-"}, "--svg: la salida estandar ya lleva --csv -"},
        {{"--svg", "-", "--json"}, "--json: la salida estandar ya lleva --svg -"},
        {{"--csv", "-", "--resumen", "--barrido", "m=0:1:0.5"}, "--resumen: la salida estandar ya lleva --csv -"},
    };
    for (const auto& c : casos) {
        TempDir dir;
        const auto r = correr(dir, con(nueve, c.argumentos));
        EXPECT_EQ(r.status, 2) << c.mensaje;
        EXPECT_EQ(r.out, "") << c.mensaje;
        EXPECT_EQ(r.err, "plovek-estudio: " + c.mensaje + "\n" + uso);
        EXPECT_EQ(entradas(dir), std::set<std::string>{}) << c.mensaje;
    }
}

}  // namespace
