// The message of a refusal.
#include "archivos/rechazo.h"

namespace archivos {

std::string mensaje(const Rechazo& r) {
    if (r.linea > 0) return r.archivo + ":" + std::to_string(r.linea) + ": " + r.texto;
    return r.archivo + ": " + r.texto;
}

}  // namespace archivos
