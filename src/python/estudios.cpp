// The module's studies of one case: each computed with the interpreter free.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "estudios/estudio.h"
#include "python/modulo.h"

namespace modulo {

namespace {

using estudios::Resultado;

// The case computed under the study with the interpreter free, or ValueError with the study's
// name and the reason; what the study warns of is a UserWarning.
Resultado estudiar(const cadena::Caso& caso, const estudios::Estudio& estudio, const std::string& nombre) {
    std::optional<cadena::Defecto> defecto;
    {
        py::gil_scoped_release libre;
        defecto = estudios::comprobar(caso, estudio);
    }
    if (defecto) {
        const bool sin_tension = defecto->clave == "tension_kv";
        lanzar(PyExc_ValueError, nombre + ": " + defecto->texto + (sin_tension ? " (tension_kv o tension_linea_kv)" : ""));
    }
    Resultado r;
    {
        py::gil_scoped_release libre;
        r = estudios::calcular(caso, estudio);
    }
    for (const std::string& aviso : r.avisos) {
        if (PyErr_WarnEx(PyExc_UserWarning, (nombre + ": " + aviso).c_str(), 2) != 0) throw py::error_already_set();
    }
    return r;
}

Resultado resolver(const Caso& c) { return estudiar(c.completo(), estudios::Sencillo{}, "resolver"); }

Resultado anillo(const Caso& c) { return estudiar(c.completo(), estudios::Anillo{}, "anillo"); }

Resultado anillo_parcial(const Caso& c, int K) {
    return estudiar(c.completo(), estudios::AnilloParcial{K}, "anillo_parcial");
}

Resultado fallado(const Caso& c, std::vector<int> fallados) {
    return estudiar(c.completo(), estudios::Fallados{std::move(fallados)}, "fallado");
}

Resultado aisladores_para(const Caso& c, double kv) {
    return estudiar(c.caso, estudios::AisladoresPara{kv}, "aisladores_para");
}

Resultado ajustar(const Caso& c, std::vector<double> medidas, bool ajustar_cc, double tolerancia) {
    return estudiar(c.completo(), estudios::Ajuste{std::move(medidas), {ajustar_cc, tolerancia}}, "ajustar");
}

}  // namespace

void definir_estudios(py::module_& m) {
    m.def("resolver", &resolver, py::arg("caso"),
          "Resuelve el caso: las ecuaciones nodales de la cadena en O(n).");
    m.def("anillo", &anillo, py::arg("caso"),
          "El anillo de guarda: las CC(k) = (k CT(k) + C(k) - C(k+1)) / (n - k) que dan a cada\n"
          "aislador 1/n de la tension; sustituyen el CC del caso y la solucion es la del caso con\n"
          "el anillo. Una union que necesitaria una capacitancia negativa no es realizable y toma 0;\n"
          "si el anillo asi realizable da menos eficiencia que la cadena sin anillo\n"
          "(eficiencia_sin_anillo), UserWarning.");
    m.def("anillo_parcial", &anillo_parcial, py::arg("caso"), py::arg("K"),
          "Un anillo que une las K uniones mas cercanas al conductor con una misma capacitancia X\n"
          "anadida: la X >= 0 que hace minima la tension del aislador mas solicitado (anillo_X, en\n"
          "la unidad del caso; eficiencia_sin_anillo). K de 1 a n-1. Si ningun anillo alivia la\n"
          "cadena, X es 0 y UserWarning.");
    m.def("fallado", &fallado, py::arg("caso"), py::arg("fallados"),
          "La cadena con los aisladores de la lista (numerados desde 1) en cortocircuito: su\n"
          "tension es 0 y los sanos se reparten U; mas_solicitado_sin_fallo es el de la cadena sana.");
    m.def("aisladores_para", &aisladores_para, py::arg("caso"), py::arg("kv"),
          "El caso con el menor n (hasta 1000) cuyo aislador mas solicitado lleva como mucho kv kV,\n"
          "con los C, CT y CC unicos del caso y su tension. aisladores puede faltar en el caso.\n"
          "aisladores_para da {'kv_max', 'aisladores'}. Si ningun n basta, ValueError con la menor\n"
          "tension alcanzada y su n.");
    m.def("ajustar", &ajustar, py::arg("caso"), py::arg("medidas"), py::arg("ajustar_cc") = false,
          py::arg("tolerancia") = 30.0,
          "Ajusta m (y CC con ajustar_cc) por minimos cuadrados a las tensiones medidas de cada\n"
          "aislador (n valores desde el 1, en kV con tension, si no en pu) y senala sospechosos\n"
          "(aisladores de valor cero): los que quedan mas de tolerancia % por debajo del modelo,\n"
          "que se modelan en cortocircuito. La solucion usa el ajuste; ajuste da m, CC, residuo y\n"
          "sospechosos.");
}

}  // namespace modulo
