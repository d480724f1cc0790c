// The look-up of a result's named values.
#include "estudios/resultado.h"

namespace estudios {

const Dato* buscar(const std::vector<Dato>& datos, std::string_view clave) {
    for (const Dato& d : datos) {
        if (d.clave == clave) return &d;
    }
    return nullptr;
}

}  // namespace estudios
