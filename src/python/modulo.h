// What the files of the Python module plovek share: the case as the module holds it, the
// raising of a Python exception, numpy arrays of values, and the definition of each part.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "cadena/caso.h"
#include "estudios/resultado.h"

namespace modulo {

namespace py = pybind11;

// A case as the module holds it: one given without aisladores is a case of 2 insulators that only
// aisladores_para makes whole.
struct Caso {
    cadena::Caso caso;
    bool sin_aisladores = false;

    const cadena::Caso& completo() const {
        if (sin_aisladores) {
            throw py::value_error("falta la clave aisladores (solo aisladores_para puede prescindir de ella)");
        }
        return caso;
    }
};

// Raises the Python exception `tipo` with the text.
[[noreturn]] void lanzar(PyObject* tipo, const std::string& texto);

// The values as a new numpy array; en_unidad converts each to the unit first.
py::array_t<double> arreglo(const std::vector<double>& valores);
py::array_t<double> en_unidad(const std::vector<double>& valores, cadena::Unidad unidad);

// Each part of the module adds its classes and functions to m: the classes first.
void definir_caso(py::module_& m);
void definir_solucion(py::module_& m);
void definir_estudios(py::module_& m);
void definir_barrido(py::module_& m);

}  // namespace modulo
