// Reading whole files and writing them whole, through one temporary file and a rename.
#include "archivos/archivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace archivos {
namespace {

Rechazo fallo(const std::string& nombre, std::string_view que, int error) {
    return Rechazo{nombre, 0, std::string(que) + ": " + texto_de_error(error)};
}

bool escribir_todo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t hecho = ::write(fd, bytes.data(), bytes.size());
        if (hecho < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(hecho));
    }
    return true;
}

// The permissions a new file gets from the process's file-creation mask.
mode_t modo_nuevo() {
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    return 0666 & ~mascara;
}

}  // namespace

std::string texto_de_error(int error) {
    switch (error) {
    case ENOENT: return "no existe";
    case EACCES: return "permiso denegado";
    case EISDIR: return "es un directorio";
    case ENOSPC: return "no queda espacio en el disco";
    case EFBIG: return "el archivo es demasiado grande";
    default: return std::strerror(error);
    }
}

Leido<std::string> leer_archivo(const std::string& nombre) {
    const int fd = ::open(nombre.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fallo(nombre, "no se puede leer", errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fallo(nombre, "no se puede leer", EISDIR);
    }
    std::string bytes;
    char bloque[65536];
    for (;;) {
        const ssize_t leido = ::read(fd, bloque, sizeof bloque);
        if (leido < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return fallo(nombre, "no se puede leer", error);
        }
        if (leido == 0) break;
        if (bytes.size() + static_cast<std::size_t>(leido) > tamano_maximo) {
            ::close(fd);
            return Rechazo{nombre, 0,
                           "el archivo supera el tamano maximo de " +
                               std::to_string(tamano_maximo >> 20) + " MiB"};
        }
        bytes.append(bloque, static_cast<std::size_t>(leido));
    }
    ::close(fd);
    return bytes;
}

namespace {

// A file being written: its temporary file beside the target, or none for a device or a pipe,
// which is written directly once every regular file is in place.
struct Pendiente {
    const Salida* salida;
    std::string destino, temporal;
};

std::optional<Rechazo> directo(const Salida& salida) {
    const int fd = ::open(salida.nombre.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return fallo(salida.nombre, "no se puede escribir", errno);
    const bool escrito = escribir_todo(fd, salida.bytes);
    const int error = errno;
    if (::close(fd) != 0 || !escrito) return fallo(salida.nombre, "no se puede escribir", escrito ? errno : error);
    return std::nullopt;
}

// A new temporary file beside the target, with the permissions of the file it replaces or
// those of a new file, open for writing.
struct Temporal {
    std::string destino, temporal;
    int fd = -1;
};

Leido<Temporal> crear_temporal(const std::string& nombre) {
    std::filesystem::path destino = nombre;
    struct stat st {};
    const bool existe = ::stat(nombre.c_str(), &st) == 0;
    if (existe) {
        std::error_code ec;
        const auto real = std::filesystem::canonical(destino, ec);
        if (!ec) destino = real;
        if (::access(destino.c_str(), W_OK) != 0) return fallo(nombre, "no se puede escribir", errno);
    }
    std::filesystem::path carpeta = destino.parent_path();
    if (carpeta.empty()) carpeta = ".";
    Temporal t{destino.string(), (carpeta / ("." + destino.filename().string() + ".XXXXXX")).string(), -1};
    t.fd = ::mkstemp(t.temporal.data());
    if (t.fd < 0) return fallo(nombre, "no se puede escribir", errno);
    if (::fchmod(t.fd, existe ? (st.st_mode & 07777) : modo_nuevo()) != 0) {
        const int error = errno;
        ::close(t.fd);
        ::unlink(t.temporal.c_str());
        return fallo(nombre, "no se puede escribir", error);
    }
    return t;
}

// Writes the bytes into a new temporary file beside the target.
std::optional<Rechazo> preparar(Pendiente& p) {
    const std::string& nombre = p.salida->nombre;
    auto creado = crear_temporal(nombre);
    if (auto* r = std::get_if<Rechazo>(&creado)) return *r;
    Temporal& t = std::get<Temporal>(creado);
    bool bien = escribir_todo(t.fd, p.salida->bytes);
    int error = errno;
    if (::close(t.fd) != 0 && bien) {
        bien = false;
        error = errno;
    }
    if (!bien) {
        ::unlink(t.temporal.c_str());
        return fallo(nombre, "no se puede escribir", error);
    }
    p.destino = std::move(t.destino);
    p.temporal = std::move(t.temporal);
    return std::nullopt;
}

// A device or a pipe, which is written directly; a directory cannot be written.
Leido<bool> es_directo(const std::string& nombre) {
    struct stat st {};
    if (::stat(nombre.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
    if (S_ISDIR(st.st_mode)) return fallo(nombre, "no se puede escribir", EISDIR);
    return true;
}

}  // namespace

std::optional<Rechazo> escribir_enteros(std::span<const Salida> salidas) {
    std::vector<Pendiente> pendientes;
    std::vector<const Salida*> directos;
    const auto descartar = [&pendientes] {
        for (const Pendiente& p : pendientes) {
            if (!p.temporal.empty()) ::unlink(p.temporal.c_str());
        }
    };
    for (const Salida& salida : salidas) {
        const auto a_dispositivo = es_directo(salida.nombre);
        if (const auto* r = std::get_if<Rechazo>(&a_dispositivo)) {
            descartar();
            return *r;
        }
        if (std::get<bool>(a_dispositivo)) {
            directos.push_back(&salida);
            continue;
        }
        pendientes.push_back(Pendiente{&salida, "", ""});
        if (auto r = preparar(pendientes.back())) {
            pendientes.pop_back();
            descartar();
            return r;
        }
    }
    for (std::size_t i = 0; i < pendientes.size(); ++i) {
        Pendiente& p = pendientes[i];
        if (::rename(p.temporal.c_str(), p.destino.c_str()) != 0) {
            const int error = errno;
            for (std::size_t j = i; j < pendientes.size(); ++j) ::unlink(pendientes[j].temporal.c_str());
            return fallo(p.salida->nombre, "no se puede escribir", error);
        }
    }
    for (const Salida* salida : directos) {
        if (auto r = directo(*salida)) return r;
    }
    return std::nullopt;
}

Escritura::Escritura(std::string nombre) : nombre_(std::move(nombre)) {}

Escritura::~Escritura() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporal_.empty()) ::unlink(temporal_.c_str());
}

std::optional<Rechazo> Escritura::abrir() {
    const auto a_dispositivo = es_directo(nombre_);
    if (const auto* r = std::get_if<Rechazo>(&a_dispositivo)) return *r;
    if (std::get<bool>(a_dispositivo)) {
        fd_ = ::open(nombre_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) return fallo(nombre_, "no se puede escribir", errno);
        return std::nullopt;
    }
    auto creado = crear_temporal(nombre_);
    if (auto* r = std::get_if<Rechazo>(&creado)) return *r;
    Temporal& t = std::get<Temporal>(creado);
    fd_ = t.fd;
    destino_ = std::move(t.destino);
    temporal_ = std::move(t.temporal);
    return std::nullopt;
}

bool Escritura::escribir(std::string_view bytes) {
    if (error_ == 0 && !escribir_todo(fd_, bytes)) error_ = errno;
    return error_ == 0;
}

std::optional<Rechazo> Escritura::terminar() {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && error_ == 0) error_ = errno;
    if (error_ == 0 && !temporal_.empty() && ::rename(temporal_.c_str(), destino_.c_str()) != 0) error_ = errno;
    if (error_ != 0) return fallo(nombre_, "no se puede escribir", error_);
    temporal_.clear();
    return std::nullopt;
}

bool mismo_archivo(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace archivos
