// The computation of one case for the writers.
#include "adaptadores/resultado.h"

#include <utility>

namespace adaptadores {

Resultado calcular(cadena::Caso caso, bool anillo) {
    Resultado r;
    if (anillo) {
        r.anillo = cadena::disenar_anillo(caso);
        caso = cadena::con_CC(std::move(caso), r.anillo->realizado());
    }
    r.caso = std::move(caso);
    r.solucion = cadena::resolver(r.caso);
    r.analisis = cadena::analizar(r.solucion);
    return r;
}

}  // namespace adaptadores
