// The Python module plovek: cases read or given by keywords, their solve and studies, with
// numpy arrays in and out and the JSON object of plovek-estudio.
#include <pybind11/pybind11.h>

#include "python/modulo.h"

PYBIND11_MODULE(plovek, m) {
    m.doc() =
        "El motor de PLOVEK: como se reparte la tension del conductor de linea a lo largo de una\n"
        "cadena de aisladores. Los aisladores se numeran 1..n desde el extremo puesto a tierra\n"
        "(la cruceta); la union k queda entre los aisladores k y k+1, la union 0 es tierra y la\n"
        "union n el conductor. Tensiones y potenciales en por unidad de la tension del conductor.\n"
        "Ctrl-C detiene un barrido, un anillo_parcial o un ajuste largos (KeyboardInterrupt).";


    m.attr("__version__") = PLOVEK_VERSION;
    modulo::definir_caso(m);
    modulo::definir_solucion(m);
    modulo::definir_estudios(m);
    modulo::definir_barrido(m);
}
