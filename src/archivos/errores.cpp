// The one table of the host's errors in the words of the programs.
#include <cerrno>
#include <cstring>

#include "archivos/archivos.h"

namespace archivos {

// Maps an errno value to a short Spanish fragment, without file name or final period, so that it
// can follow a name as in "ARCHIVO: texto" of mensaje. Codes that call for the same words share
// one return.
std::string texto_de_error(int error) {
    switch (error) {
    case ENOENT: return "no existe";
    case EACCES:
    case EPERM: return "permiso denegado";
    case EISDIR: return "es un directorio";
    case ENOTDIR: return "una parte del camino no es un directorio";
    case ENOSPC: return "no queda espacio en el disco";
    case EDQUOT: return "se ha agotado la cuota de disco";
    case EFBIG: return "supera el limite de tamano de los archivos";
    case ELOOP: return "los enlaces simbolicos forman un bucle";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    // ENXIO is what a non-blocking open of a FIFO for writing gives when nobody reads it; EPIPE
    // below is a reader that left after the opening, hence "ya".
    case ENXIO: return "no tiene lector";
    case EPIPE: return "ya no tiene lector";
    case EBADF: return "no esta abierto";
    case EROFS: return "el sistema de archivos es de solo lectura";
    case ETXTBSY: return "es un programa en ejecucion";
    case EBUSY: return "esta ocupado";
    case EMFILE:
    case ENFILE: return "hay demasiados archivos abiertos";
    case ENOMEM: return "no queda memoria";
    case EIO: return "error de entrada y salida del dispositivo";
    case EINVAL: return "el archivo no admite esta operacion";
    case ENODEV: return "el dispositivo no existe";
    case EXDEV: return "esta en otro sistema de archivos";
    case EAGAIN: return "no admite mas datos por ahora";
    // The number stays beside strerror's words, so an unlisted error can still be identified.
    default: return "error " + std::to_string(error) + " del sistema (" + std::strerror(error) + ")";
    }
}

}  // namespace archivos
