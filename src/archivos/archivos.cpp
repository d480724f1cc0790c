// Readings, identities and whole writings of files at the level of the host's calls, and the
// temporary files that a signal handler removes.
#include "archivos/archivos.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <utility>

namespace archivos {
namespace {

namespace fs = std::filesystem;

Rechazo fallo(const std::string& nombre, std::string_view que, int error) {
    return Rechazo{nombre, 0, std::string(que) + ": " + texto_de_error(error)};
}

// The host's own limit on the links followed in one name.
constexpr int enlaces_maximos = 40;

// The name that `nombre` leads to through the symbolic links of its last component: a name
// that is no link (an existing file, or one to be made), or none for a loop of links.
std::optional<fs::path> seguido(const std::string& nombre) {
    fs::path camino = nombre;
    for (int k = 0; k <= enlaces_maximos; ++k) {
        struct stat st;
        if (::lstat(camino.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return camino;
        std::error_code ec;
        const fs::path destino = fs::read_symlink(camino, ec);
        if (ec) return camino;
        camino = destino.is_absolute() ? destino : camino.parent_path() / destino;
    }
    return std::nullopt;
}

fs::path carpeta_de(const fs::path& camino) {
    return camino.has_parent_path() ? camino.parent_path() : fs::path(".");
}

int escribir_todo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t hecho = ::write(fd, bytes.data(), bytes.size());
        if (hecho < 0 && errno == EINTR) continue;
        if (hecho < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(hecho));
    }
    return 0;
}

// A descriptor of a file the library opens, moved above the standard ones: a program started
// with its standard output closed must not write its text into that file.
int sobre_las_estandar(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int otro = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return otro;
}

// The permissions a new file gets from the process's file-creation mask.
mode_t modo_nuevo() {
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    return 0666 & ~mascara;
}

// The temporary files alive, in storage of their own that a signal handler reads without
// allocating: a slot is free, being filled, or holds the name of a file to remove.
enum Estado : int { libre, llenandose, viva };
struct Ranura {
    std::atomic<int> estado{libre};
    char camino[PATH_MAX];
};
constexpr int ranuras_maximas = 16;
Ranura ranuras[ranuras_maximas];
static_assert(std::atomic<int>::is_always_lock_free);

// The temporary file is gone or renamed: the handler need not remove it.
void retirar(int& ranura) {
    if (ranura >= 0) ranuras[ranura].estado.store(libre);
    ranura = -1;
}

// Makes a new temporary file from `plantilla` (ending in XXXXXX) and returns its descriptor, or
// -1 with errno; `plantilla` becomes its name and `ranura` the slot that names it to the signal
// handler, or -1 when every slot is taken.
// Subtle: the name is made inside its slot, which is marked alive before the file exists, so
// that no signal finds a file that the handler does not know.
int crear_temporal(std::string& plantilla, int& ranura) {
    ranura = -1;
    if (plantilla.size() < PATH_MAX) {
        for (int i = 0; i < ranuras_maximas && ranura < 0; ++i) {
            int esperado = libre;
            if (ranuras[i].estado.compare_exchange_strong(esperado, llenandose)) ranura = i;
        }
    }
    char* camino = plantilla.data();
    if (ranura >= 0) {
        camino = ranuras[ranura].camino;
        std::memcpy(camino, plantilla.c_str(), plantilla.size() + 1);
        ranuras[ranura].estado.store(viva);
    }
    const int creado = ::mkostemp(camino, O_CLOEXEC);
    const int fd = sobre_las_estandar(creado);
    const int error = errno;
    if (fd < 0 && creado >= 0) ::unlink(camino);
    if (fd < 0) retirar(ranura);
    if (camino != plantilla.data()) plantilla = camino;
    errno = error;
    return fd;
}

}  // namespace

void borrar_temporales();

namespace {

// Whether a handler has begun to remove the temporary files, and whether it has done so.
std::atomic<int> limpiando{0}, limpio{0};

extern "C" void al_recibir(int senal) {
    const int guardado = errno;
    // Subtle: a second signal may come on another thread while the first is being handled
    // (a group's SIGTERM given twice): the handler stays installed until the files are gone,
    // and a second one waits for the first instead of ending the process before it.
    if (limpiando.exchange(1) == 0) {
        borrar_temporales();
        limpio.store(1);
    } else {
        while (limpio.load() == 0) {
        }
    }
    // The default action, then the signal again: it stays blocked in this thread until the
    // handler returns, and then ends the process as if never caught.
    struct sigaction por_defecto {};
    por_defecto.sa_handler = SIG_DFL;
    sigemptyset(&por_defecto.sa_mask);
    ::sigaction(senal, &por_defecto, nullptr);
    ::raise(senal);
    errno = guardado;
}

// At exit, however it comes (a library that ends the process on its own failure), the
// temporary files of the Escrituras still open go too.
extern "C" void al_salir() { borrar_temporales(); }

}  // namespace

void borrar_temporales() {
    for (Ranura& r : ranuras) {
        if (r.estado.load() == viva) ::unlink(r.camino);
    }
}

void olvidar_temporales() {
    for (Ranura& r : ranuras) r.estado.store(libre);
}

int leer_acotado(int fd, std::size_t limite, std::string& bytes) {
    bytes.clear();
    std::size_t leidos = 0;
    while (leidos <= limite) {
        bytes.resize(std::min(limite + 1, std::max<std::size_t>(2 * leidos, 65536)));
        const ssize_t n = ::read(fd, bytes.data() + leidos, bytes.size() - leidos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            bytes.resize(leidos);
            return error;
        }
        if (n == 0) break;
        leidos += static_cast<std::size_t>(n);
    }
    bytes.resize(leidos);
    return 0;
}

Leido<std::string> leer_archivo(const std::string& nombre) {
    const int fd = ::open(nombre.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fallo(nombre, "no se puede leer", errno);
    std::string bytes;
    const int error = leer_acotado(fd, tamano_maximo, bytes);
    ::close(fd);
    if (error) return fallo(nombre, "no se puede leer", error);
    if (bytes.size() > tamano_maximo) {
        return Rechazo{nombre, 0, "el archivo supera el tamano maximo de " + std::to_string(tamano_maximo >> 20) + " MiB"};
    }
    return bytes;
}

std::optional<Leido<std::string>> leer_archivo(const std::string& nombre, const std::function<bool()>& seguir) {
    // Opened without waiting, so that a FIFO with no writer yet is waited on below, in steps.
    const int fd = ::open(nombre.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fallo(nombre, "no se puede leer", errno);
    std::string bytes;
    std::size_t leidos = 0;
    int error = 0;
    bool parado = false;
    while (leidos <= tamano_maximo) {
        // Subtle: a FIFO whose writer has not come reads as its end, so that it is read only once
        // poll finds bytes or the writer gone; a regular file is always ready.
        pollfd espera{fd, POLLIN, 0};
        const int listos = ::poll(&espera, 1, paso_de_espera_ms);
        if (listos < 0 && errno != EINTR) {
            error = errno;
            break;
        }
        if (listos <= 0) {
            if (!seguir()) {
                parado = true;
                break;
            }
            continue;
        }
        bytes.resize(std::min(tamano_maximo + 1, std::max<std::size_t>(2 * leidos, 65536)));
        const ssize_t n = ::read(fd, bytes.data() + leidos, bytes.size() - leidos);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (!seguir()) {
                parado = true;
                break;
            }
            continue;
        }
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) break;
        leidos += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (parado) return std::nullopt;
    bytes.resize(std::min(leidos, bytes.size()));
    if (error) return fallo(nombre, "no se puede leer", error);
    if (leidos > tamano_maximo) {
        return Rechazo{nombre, 0, "el archivo supera el tamano maximo de " + std::to_string(tamano_maximo >> 20) + " MiB"};
    }
    return bytes;
}

Lugar lugar_de(const std::string& nombre) {
    struct stat st;
    if (::stat(nombre.c_str(), &st) == 0) return {st.st_dev, st.st_ino, ""};
    const bool falta = errno == ENOENT;
    const std::optional<fs::path> camino = seguido(nombre);
    if (camino && falta && ::stat(carpeta_de(*camino).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return {st.st_dev, st.st_ino, camino->filename().string()};
    }
    return {0, 0, fs::absolute(camino.value_or(fs::path(nombre))).lexically_normal().string()};
}

std::optional<Lugar> lugar_de(int descriptor) {
    struct stat st;
    if (::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Lugar{st.st_dev, st.st_ino, ""};
}

Escritura::Escritura(std::string nombre) : nombre_(std::move(nombre)) {}

Escritura::~Escritura() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporal_.empty()) ::unlink(temporal_.c_str());
    retirar(ranura_);
}

std::optional<Rechazo> Escritura::abrir() {
    const auto no_se_puede = [this](int error) { return fallo(nombre_, "no se puede escribir", error); };
    struct stat st;
    const bool existe = ::stat(nombre_.c_str(), &st) == 0;
    if (!existe && errno != ENOENT) return no_se_puede(errno);
    if (existe && S_ISDIR(st.st_mode)) return no_se_puede(EISDIR);
    if (existe && !S_ISREG(st.st_mode)) {
        // Opened without waiting: a FIFO that no one reads is an error, not a wait.
        directa_ = true;
        fd_ = sobre_las_estandar(::open(nombre_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (fd_ < 0) return no_se_puede(errno);
        if (::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) return no_se_puede(errno);
        return std::nullopt;
    }
    if (existe && ::faccessat(AT_FDCWD, nombre_.c_str(), W_OK, AT_EACCESS) != 0) return no_se_puede(errno);
    const std::optional<fs::path> destino = seguido(nombre_);
    if (!destino) return no_se_puede(ELOOP);

    // The temporary file's name tells what it would have become, within the host's limit on a
    // name.
    std::string plantilla = (carpeta_de(*destino) / ("." + destino->filename().string().substr(0, 200) + ".XXXXXX")).string();
    const int fd = crear_temporal(plantilla, ranura_);
    if (fd < 0) return no_se_puede(errno);
    fd_ = fd;
    temporal_ = std::move(plantilla);
    destino_ = destino->string();
    if (::fchmod(fd_, existe ? st.st_mode & 07777 : modo_nuevo()) != 0) return no_se_puede(errno);
    return std::nullopt;
}

bool Escritura::escribir(std::string_view bytes) {
    if (error_ == 0) error_ = escribir_todo(fd_, bytes);
    return error_ == 0;
}

std::optional<Rechazo> Escritura::cerrar() {
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0 && error_ == 0) error_ = errno;
    if (error_ != 0) return fallo(nombre_, "no se puede escribir", error_);
    return std::nullopt;
}

std::optional<Rechazo> Escritura::terminar() {
    if (auto r = cerrar()) return r;
    if (temporal_.empty()) return std::nullopt;
    if (::rename(temporal_.c_str(), destino_.c_str()) != 0) {
        error_ = errno;
        return fallo(nombre_, "no se puede escribir", error_);
    }
    // Subtle: the slot is freed after the rename, so that a signal between them finds no file.
    temporal_.clear();
    retirar(ranura_);
    return std::nullopt;
}

std::optional<Rechazo> escribir_enteros(std::span<const Salida> salidas) {
    std::deque<Escritura> escrituras;
    for (const Salida& s : salidas) {
        if (auto r = escrituras.emplace_back(s.nombre).abrir()) return r;
    }
    for (std::size_t i = 0; i < salidas.size(); ++i) {
        if (escrituras[i].directa()) continue;
        escrituras[i].escribir(salidas[i].bytes);
        if (auto r = escrituras[i].cerrar()) return r;
    }
    for (Escritura& e : escrituras) {
        if (!e.directa()) {
            if (auto r = e.terminar()) return r;
        }
    }
    for (std::size_t i = 0; i < salidas.size(); ++i) {
        if (!escrituras[i].directa()) continue;
        escrituras[i].escribir(salidas[i].bytes);
        if (auto r = escrituras[i].terminar()) return r;
    }
    return std::nullopt;
}

void limpiar_al_terminar() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::atexit(al_salir);
    struct sigaction accion {};
    accion.sa_handler = al_recibir;
    sigemptyset(&accion.sa_mask);
    const int senales[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT};
    for (int s : senales) sigaddset(&accion.sa_mask, s);
    for (int s : senales) {
        struct sigaction antes {};
        if (::sigaction(s, nullptr, &antes) == 0 && antes.sa_handler != SIG_IGN) ::sigaction(s, &accion, nullptr);
    }
}

}  // namespace archivos
