// The files of a study: inputs read whole within a bound, outputs written whole or not at all,
// and the identity of two names of one file.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formatos/rechazo.h"

namespace archivos {

using formatos::Leido;
using formatos::Rechazo;

// The largest input file read: a case of a million insulators with its arrays fits well within.
inline constexpr std::size_t tamano_maximo = std::size_t{1} << 30;

// The bytes of a whole file; a refusal naming it when it cannot be read or exceeds the bound.
Leido<std::string> leer_archivo(const std::string& nombre);

// A file to write: its name and its whole new contents.
struct Salida {
    std::string nombre, bytes;
};

// Writes every file whole, or none of them: each regular file (or new one) is written into a
// temporary file beside it, and only when all are written are they renamed over their targets,
// so that a failure leaves every old file as it was. A new file takes the old one's permissions,
// and a symbolic link is followed to the file it names. A device or a pipe is written directly,
// after the rest.
std::optional<Rechazo> escribir_enteros(std::span<const Salida> salidas);

// A file written in parts while a sweep is computed, put in place whole at the end as
// escribir_enteros puts a file: a regular or new file through a temporary file beside it, a
// device or a pipe directly. Unless terminar succeeds, the temporary file is removed when the
// Escritura ends and an old file stays as it was.
class Escritura {
public:
    explicit Escritura(std::string nombre);
    ~Escritura();
    Escritura(const Escritura&) = delete;
    Escritura& operator=(const Escritura&) = delete;

    std::optional<Rechazo> abrir();
    // False once a write has failed; the failure is reported by terminar.
    bool escribir(std::string_view bytes);
    // Closes the file and puts it in place. Precondition: abrir succeeded.
    std::optional<Rechazo> terminar();

private:
    std::string nombre_, destino_, temporal_;
    int fd_ = -1;
    int error_ = 0;
};

// True when both names reach one existing file (the same device and inode).
bool mismo_archivo(const std::string& a, const std::string& b);

// The reason a file operation failed, in the system's words for the usual ones.
std::string texto_de_error(int error);

}  // namespace archivos
