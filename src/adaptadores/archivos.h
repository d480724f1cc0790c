// The files of a study: inputs read whole within a bound, outputs written whole or not at all,
// and the identity of two names of one file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "adaptadores/rechazo.h"

namespace adaptadores {

// The largest input file read: a case of a million insulators with its arrays fits well within.
inline constexpr std::size_t tamano_maximo = std::size_t{1} << 30;

// The bytes of a whole file; a refusal naming it when it cannot be read or exceeds the bound.
Leido<std::string> leer_archivo(const std::string& nombre);

// Writes the bytes as the whole new contents of the file: a regular file (or a new one) is
// written into a temporary file beside it, then renamed over it, so that a failure leaves the
// old contents; the new file takes the old one's permissions, and a symbolic link is followed
// to the file it names. Anything else (a device, a pipe) is written directly.
std::optional<Rechazo> escribir_entero(const std::string& nombre, std::string_view bytes);

// True when both names reach one existing file (the same device and inode).
bool mismo_archivo(const std::string& a, const std::string& b);

// The reason a file operation failed, in the system's words for the usual ones.
std::string texto_de_error(int error);

}  // namespace adaptadores
