// What the files of the Python module plovek share: the case as the module holds it, the
// raising of a Python exception, numpy arrays of values, and the definition of each part.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cadena/caso.h"
#include "estudios/resultado.h"

namespace modulo {

namespace py = pybind11;

// A case as the module holds it: one given without aisladores is a case without n
// (cadena::Caso::sin_aisladores), which only the study that finds n computes.
struct Caso {
    cadena::Caso caso;

    // The case, for a study that needs n: a ValueError for a case without it.
    const cadena::Caso& completo() const;
};

// Raises the Python exception `tipo` with the text, its bytes that are not UTF-8 as \xNN.
[[noreturn]] void lanzar(PyObject* tipo, const std::string& texto);

// The bytes as a text Python takes: UTF-8 as it stands, any other byte as \xNN, as Python shows
// the bytes of a name it cannot decode.
std::string legible(const std::string& bytes);

// A file's name as a message quotes it: legible, and when longer than some 80 characters its
// first and last 40 about an ellipsis, so that the root and the file's own name still show.
std::string ruta_citada(const std::string& ruta);

// The values as a new numpy array; en_unidad converts each to the unit first.
py::array_t<double> arreglo(const std::vector<double>& valores);
py::array_t<double> en_unidad(const std::vector<double>& valores, cadena::Unidad unidad);

// The text as a message quotes it: at most about 60 characters, the rest elided.
std::string citado(std::string_view texto);

// The text with &, <, > and " escaped for HTML.
std::string html(std::string_view texto);

// The name of v's type, for a message.
std::string tipo_de(py::handle v);

// The numbers of v as a function's argument `que`: one number, or a list, tuple or numpy array
// of one dimension (a numeric array taken whole). A complex or non-numeric value is a TypeError
// naming `que`, an array of more dimensions a ValueError.
std::vector<double> numeros(py::handle v, const std::string& que);

// v as the case argument of `funcion`: a TypeError naming it when v is not a Caso.
const Caso& caso_de(py::handle v, const char* funcion);

// Whether no Python signal handler raised; called with the interpreter free, it takes the
// interpreter for the check. Subtle: a handler's exception stays set, for the caller to throw
// py::error_already_set once it holds the interpreter again.
bool sin_senales();

// The state that pickle and copy keep of a case and of a solution, and the object again from
// it; a state of another layout is a ValueError, and so is one whose case is not one that
// plovek.Caso could have made (checked as a case given by keywords is) or whose solution does
// not fit its case.
py::tuple estado_de_caso(const Caso& c);
Caso caso_de_estado(const py::tuple& estado);
py::tuple estado_de_solucion(const estudios::Resultado& r);
estudios::Resultado solucion_de_estado(const py::tuple& estado);
// What pickle's protocol takes of the object of `clase`: from protocol 2 on its state as
// object.__reduce_ex__ gives it; protocols 0 and 1, which would make the object without its
// constructor, are a TypeError.
py::object reducido(const py::object& objeto, int protocolo, const char* clase);

// Each part of the module adds its classes and functions to m: the classes first.
void definir_caso(py::module_& m);
void definir_solucion(py::module_& m);
void definir_estudios(py::module_& m);
void definir_barrido(py::module_& m);

}  // namespace modulo
