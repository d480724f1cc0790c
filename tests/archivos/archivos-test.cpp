// The file library on a real file system: outputs written whole or not at all, temporary files
// that neither a failure, a signal nor a file-size limit leaves behind, FIFOs that are not
// waited on, the identity of the file a name leads to, and readings within a bound.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

#include "archivos/archivos.h"
#include "support/sandbox.h"

namespace {

namespace fs = std::filesystem;

using archivos::Escritura;
using archivos::Lugar;
using archivos::lugar_de;
using archivos::Salida;
using testing_support::TempDir;

std::set<std::string> entradas(const fs::path& carpeta) {
    std::set<std::string> nombres;
    for (const auto& e : fs::directory_iterator(carpeta)) nombres.insert(e.path().filename().string());
    return nombres;
}

std::string texto(const std::optional<archivos::Rechazo>& r) { return r ? archivos::mensaje(*r) : ""; }

// The working directory of the test for as long as it lives, so that names are relative.
class EnCarpeta {
public:
    explicit EnCarpeta(const TempDir& dir) : antes_(fs::current_path()) { fs::current_path(dir.path()); }
    ~EnCarpeta() { fs::current_path(antes_); }

private:
    fs::path antes_;
};

// The permissions of files hold for the test as for any user, root included, while it lives.
class SinPrivilegios {
public:
    SinPrivilegios() {
        syscall(SYS_capget, &cabecera_, antes_);
        __user_cap_data_struct menos[2] = {antes_[0], antes_[1]};
        menos[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        syscall(SYS_capset, &cabecera_, menos);
    }
    ~SinPrivilegios() { syscall(SYS_capset, &cabecera_, antes_); }

private:
    __user_cap_header_struct cabecera_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct antes_[2] = {};
};

// A failure of any output leaves every old file as it was and nothing beside them, whichever
// output fails and however.
TEST(EscribirEnteros, UnaSalidaQueFallaDejaTodasComoEstaban) {
    struct Caso {
        const char* fallida;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"carpeta", "carpeta: no se puede escribir: es un directorio"},
        {"falta/nuevo.csv", "falta/nuevo.csv: no se puede escribir: no existe"},
        {"solo-lectura.csv", "solo-lectura.csv: no se puede escribir: permiso denegado"},
        {"bucle", "bucle: no se puede escribir: los enlaces simbolicos forman un bucle"},
        {"tuberia", "tuberia: no se puede escribir: no tiene lector"},
    };
    SinPrivilegios como_cualquiera;
    for (const Caso& c : casos) {
        TempDir dir;
        EnCarpeta aqui(dir);
        dir.write("a.csv", "viejo a\n");
        dir.write("solo-lectura.csv", "viejo b\n");
        fs::permissions("solo-lectura.csv", fs::perms(0444));
        fs::create_directory("carpeta");
        fs::create_symlink("bucle", "bucle");
        ASSERT_EQ(mkfifo("tuberia", 0644), 0);
        const auto antes = entradas(dir.path());
        const std::vector<Salida> salidas{{"a.csv", "nuevo a\n"}, {"n.svg", "nuevo n\n"}, {c.fallida, "nuevo\n"}};
        EXPECT_EQ(texto(archivos::escribir_enteros(salidas)), c.mensaje) << c.fallida;
        EXPECT_EQ(dir.read("a.csv"), "viejo a\n") << c.fallida;
        EXPECT_EQ(dir.read("solo-lectura.csv"), "viejo b\n") << c.fallida;
        EXPECT_EQ(entradas(dir.path()), antes) << c.fallida;
        EXPECT_TRUE(fs::is_empty("carpeta")) << c.fallida;
    }
}

// The new file takes the old one's place: its permissions, and the link that led to it stays a
// link; a new file has the permissions the umask leaves.
TEST(EscribirEnteros, ElArchivoNuevoOcupaElLugarDelViejo) {
    TempDir dir;
    EnCarpeta aqui(dir);
    dir.write("t.csv", "viejo\n");
    fs::permissions("t.csv", fs::perms(0620));
    fs::create_directory("sub");
    dir.write("sub/g.svg", "viejo\n");
    fs::permissions("sub/g.svg", fs::perms(0604));
    fs::create_symlink("sub/g.svg", "enlace.svg");
    fs::create_symlink("sub/colgado.dat", "colgado");
    const mode_t mascara = umask(027);
    const std::vector<Salida> salidas{{"t.csv", "t\n"}, {"enlace.svg", "g\n"}, {"nuevo.dat", "n\n"}, {"colgado", "c\n"}};
    const auto r = archivos::escribir_enteros(salidas);
    umask(mascara);
    ASSERT_EQ(texto(r), "");
    EXPECT_EQ(dir.read("t.csv"), "t\n");
    EXPECT_EQ(fs::status("t.csv").permissions(), fs::perms(0620));
    EXPECT_EQ(fs::read_symlink("enlace.svg"), "sub/g.svg");
    EXPECT_EQ(dir.read("sub/g.svg"), "g\n");
    EXPECT_EQ(fs::status("sub/g.svg").permissions(), fs::perms(0604));
    EXPECT_EQ(fs::status("nuevo.dat").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::read_symlink("colgado"), "sub/colgado.dat");
    EXPECT_EQ(dir.read("sub/colgado.dat"), "c\n");
    EXPECT_EQ(entradas(dir.path()), (std::set<std::string>{"t.csv", "sub", "enlace.svg", "nuevo.dat", "colgado"}));
    EXPECT_EQ(entradas(dir.path() / "sub"), (std::set<std::string>{"g.svg", "colgado.dat"}));
}

// An Escritura that ends without terminar, as a run that stops on a failure, leaves the old
// file and no temporary one; until terminar the old file is what a reader sees.
TEST(Escritura, SinTerminarQuedaElArchivoViejo) {
    TempDir dir;
    EnCarpeta aqui(dir);
    dir.write("t.csv", "viejo\n");
    {
        Escritura e("t.csv");
        ASSERT_EQ(texto(e.abrir()), "");
        EXPECT_FALSE(e.directa());
        EXPECT_TRUE(e.escribir("nuevo\n"));
        EXPECT_EQ(texto(e.cerrar()), "");
        EXPECT_EQ(dir.read("t.csv"), "viejo\n");
        EXPECT_EQ(entradas(dir.path()).size(), 2u) << "the temporary file is beside it";
    }
    EXPECT_EQ(dir.read("t.csv"), "viejo\n");
    EXPECT_EQ(entradas(dir.path()), std::set<std::string>{"t.csv"});
}

// A FIFO that no one reads is refused at once; one that is read gets the bytes directly.
TEST(Escritura, UnaTuberiaSinLectorSeRechazaEnSeguida) {
    TempDir dir;
    EnCarpeta aqui(dir);
    ASSERT_EQ(mkfifo("tuberia", 0644), 0);
    {
        Escritura e("tuberia");
        EXPECT_EQ(texto(e.abrir()), "tuberia: no se puede escribir: no tiene lector");
    }
    const int lector = open("tuberia", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(lector, 0);
    const Salida s{"tuberia", "por la tuberia\n"};
    EXPECT_EQ(texto(archivos::escribir_enteros({&s, 1})), "");
    char leido[64] = {};
    EXPECT_EQ(read(lector, leido, sizeof leido), 15);
    EXPECT_STREQ(leido, "por la tuberia\n");
    close(lector);
    EXPECT_TRUE(fs::is_fifo("tuberia"));
}

// In a child process: what `hacer` does there, then its end as the parent sees it.
struct Fin {
    bool por_senal;
    int valor;  // the signal, or the exit status
};

Fin en_hijo(const TempDir& dir, void (*hacer)()) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        testing_support::become_ordinary_process();
        // A core of SIGQUIT would be left in the directory.
        const rlimit sin_core{0, 0};
        setrlimit(RLIMIT_CORE, &sin_core);
        hacer();
        _exit(0);
    }
    int estado = 0;
    waitpid(pid, &estado, 0);
    return WIFSIGNALED(estado) ? Fin{true, WTERMSIG(estado)} : Fin{false, WEXITSTATUS(estado)};
}

// Two outputs being written when a signal comes, one of them through escribir_enteros'
// writing of a file of its own.
int senal_del_hijo = 0;
void escribir_y_recibir() {
    archivos::limpiar_al_terminar();
    Escritura tabla("t.csv"), grafico("g.svg");
    if (tabla.abrir() || grafico.abrir()) _exit(3);
    tabla.escribir(std::string(1 << 20, 'x'));
    std::thread otro([] { raise(senal_del_hijo); });
    otro.join();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    _exit(4);
}

// A signal that ends the run removes every temporary file and ends the process by that signal;
// the old file stays as it was.
TEST(Senales, UnaSenalQueTerminaNoDejaTemporales) {
    for (int senal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        TempDir dir;
        dir.write("t.csv", "viejo\n");
        senal_del_hijo = senal;
        const Fin fin = en_hijo(dir, escribir_y_recibir);
        EXPECT_TRUE(fin.por_senal) << strsignal(senal);
        EXPECT_EQ(fin.valor, senal) << strsignal(senal);
        EXPECT_EQ(entradas(dir.path()), std::set<std::string>{"t.csv"}) << strsignal(senal);
        EXPECT_EQ(dir.read("t.csv"), "viejo\n") << strsignal(senal);
    }
}

// A signal ignored when the process started (as a command started in the background or
// immune to hang-ups has it) stays ignored.
TEST(Senales, UnaSenalIgnoradaSigueIgnorada) {
    TempDir dir;
    const Fin fin = en_hijo(dir, [] {
        signal(SIGHUP, SIG_IGN);
        archivos::limpiar_al_terminar();
        Escritura t("t.csv");
        if (t.abrir()) _exit(3);
        raise(SIGHUP);
        _exit(t.terminar() ? 5 : 0);
    });
    EXPECT_FALSE(fin.por_senal);
    EXPECT_EQ(fin.valor, 0);
    EXPECT_EQ(entradas(dir.path()), std::set<std::string>{"t.csv"});
}

// Past the limit on a file's size the write fails and is reported; the process goes on, and
// neither the temporary file nor a new file is left.
TEST(Senales, ElLimiteDeTamanoSeInformaYNoDejaNada) {
    TempDir dir;
    dir.write("t.csv", "viejo\n");
    const Fin fin = en_hijo(dir, [] {
        archivos::limpiar_al_terminar();
        const rlimit limite{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limite);
        const std::vector<Salida> salidas{{"t.csv", std::string(10000, 'x')}, {"n.csv", "n\n"}};
        const auto r = archivos::escribir_enteros(salidas);
        _exit(r && archivos::mensaje(*r) == "t.csv: no se puede escribir: supera el limite de tamano de los archivos" ? 7 : 8);
    });
    EXPECT_FALSE(fin.por_senal);
    EXPECT_EQ(fin.valor, 7);
    EXPECT_EQ(entradas(dir.path()), std::set<std::string>{"t.csv"});
    EXPECT_EQ(dir.read("t.csv"), "viejo\n");
}

// Two names are one file exactly when the host would write both into the same file.
TEST(Lugar, DosNombresSonUnArchivoSiLlevanAlMismo) {
    TempDir dir;
    EnCarpeta aqui(dir);
    dir.write("r.txt", "r\n");
    dir.write("otro.txt", "o\n");
    fs::create_symlink("r.txt", "enlace");
    fs::create_hard_link("r.txt", "duro");
    fs::create_symlink("nuevo.csv", "colgado");
    fs::create_symlink("colgado", "cadena");
    fs::create_directory("sub");
    fs::create_symlink("../nuevo.csv", "sub/arriba");
    fs::create_symlink("bucle", "bucle");
    struct Par {
        std::string a, b;
        bool mismo;
    };
    const std::string absoluto = dir.path().string();
    const Par pares[] = {
        {"r.txt", "./r.txt", true},
        {"r.txt", absoluto + "/r.txt", true},
        {"r.txt", "enlace", true},
        {"r.txt", "duro", true},
        {"r.txt", "sub/../r.txt", true},
        {"r.txt", "otro.txt", false},
        {"nuevo.csv", "colgado", true},
        {"nuevo.csv", "cadena", true},
        {"nuevo.csv", "sub/arriba", true},
        {"nuevo.csv", "sub/nuevo.csv", false},
        {"nuevo.csv", "nuevo.svg", false},
        {"bucle", "./bucle", true},
        {"bucle", "r.txt", false},
        {"falta/x", "./falta/x", true},
        {"falta/x", "falta/y", false},
    };
    for (const Par& p : pares) EXPECT_EQ(lugar_de(p.a) == lugar_de(p.b), p.mismo) << p.a << " y " << p.b;

    const int fd = open("duro", O_RDONLY);
    EXPECT_EQ(lugar_de(fd), std::optional<Lugar>(lugar_de("enlace")));
    close(fd);
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    EXPECT_EQ(lugar_de(tubo[1]), std::nullopt) << "a pipe is no file a name reaches";
    close(tubo[0]);
    close(tubo[1]);
    EXPECT_EQ(lugar_de(tubo[1]), std::nullopt) << "a closed descriptor";
}

// A reading stops one byte past its bound, endless input included; below it the whole file
// is read.
TEST(Lectura, SeLeeHastaUnByteMasDelLimite) {
    TempDir dir;
    const std::string grande(200000, 'g');
    dir.write("g.txt", grande);
    struct Caso {
        std::string nombre;
        std::size_t limite, leidos;
    };
    const Caso casos[] = {{dir.file("g.txt"), 300000, 200000},
                          {dir.file("g.txt"), 200000, 200000},
                          {dir.file("g.txt"), 199999, 200000},
                          {dir.file("g.txt"), 10, 11},
                          {"/dev/zero", 100000, 100001}};
    for (const Caso& c : casos) {
        const int fd = open(c.nombre.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        std::string bytes = "resto de antes";
        EXPECT_EQ(archivos::leer_acotado(fd, c.limite, bytes), 0);
        close(fd);
        EXPECT_EQ(bytes.size(), c.leidos) << c.nombre << " " << c.limite;
        if (c.nombre != "/dev/zero") {
            EXPECT_EQ(bytes, grande.substr(0, c.leidos));
        }
    }
    std::string bytes;
    EXPECT_EQ(archivos::leer_acotado(-1, 10, bytes), EBADF);

    const struct {
        std::string nombre, mensaje;
    } fallos[] = {{dir.file("falta.toml"), dir.file("falta.toml") + ": no se puede leer: no existe"},
                  {dir.path().string(), dir.path().string() + ": no se puede leer: es un directorio"}};
    for (const auto& f : fallos) {
        const auto leido = archivos::leer_archivo(f.nombre);
        ASSERT_TRUE(std::holds_alternative<archivos::Rechazo>(leido)) << f.nombre;
        EXPECT_EQ(archivos::mensaje(std::get<archivos::Rechazo>(leido)), f.mensaje);
    }
    EXPECT_EQ(std::get<std::string>(archivos::leer_archivo(dir.file("g.txt"))), grande);
}

// Every error of the host is told in the programs' words: ASCII, and the host's own words
// only in parentheses after them.
TEST(Errores, CadaErrorTieneTextoEnCastellano) {
    for (int e = 1; e < 134; ++e) {
        const std::string t = archivos::texto_de_error(e);
        EXPECT_FALSE(t.empty()) << e;
        const std::string propio = t.substr(0, t.find(" ("));
        EXPECT_EQ(propio.find(strerror(e)), std::string::npos) << e << ": " << t;
        for (char c : propio) EXPECT_TRUE(c >= ' ' && c < 127) << e << ": " << t;
    }
}

}  // namespace
