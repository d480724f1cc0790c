// The Python module plovek: cases read or given by keywords, their solve and studies, with
// numpy arrays in and out and the JSON object of plovek-estudio.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "adaptadores/archivos.h"
#include "adaptadores/caso-toml.h"
#include "adaptadores/datos-plovek.h"
#include "adaptadores/escritores.h"
#include "adaptadores/resultado.h"
#include "cadena/caso.h"

namespace py = pybind11;
using adaptadores::Resultado;
using cadena::Caso;

namespace {

[[noreturn]] void lanzar(PyObject* tipo, const std::string& texto) {
    PyErr_SetString(tipo, texto.c_str());
    throw py::error_already_set();
}

py::array_t<double> arreglo(const std::vector<double>& valores) {
    py::array_t<double> a(static_cast<py::ssize_t>(valores.size()));
    std::copy(valores.begin(), valores.end(), a.mutable_data());
    return a;
}

py::array_t<double> en_unidad(const std::vector<double>& valores, cadena::Unidad unidad) {
    py::array_t<double> a(static_cast<py::ssize_t>(valores.size()));
    double* d = a.mutable_data();
    for (std::size_t i = 0; i < valores.size(); ++i) d[i] = cadena::en_unidad(valores[i], unidad);
    return a;
}

// A Python value as TOML, so that a case given by keywords is read, checked and refused by the
// same reader as a case file: numbers in the shortest form that reads back as the same double,
// text quoted, lists, tuples and numpy arrays of one dimension as arrays.
void escribir_valor(std::string& s, py::handle v, const std::string& clave) {
    if (PyBool_Check(v.ptr())) {
        s += v.ptr() == Py_True ? "true" : "false";
    } else if (py::isinstance<py::str>(v)) {
        s += '"';
        for (const unsigned char c : v.cast<std::string>()) {
            if (c == '"' || c == '\\') {
                s += '\\';
                s += static_cast<char>(c);
            } else if (c < 0x20 || c == 0x7f) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", c);
                s += escape;
            } else {
                s += static_cast<char>(c);
            }
        }
        s += '"';
    } else if (py::isinstance<py::array>(v) || py::isinstance<py::list>(v) || py::isinstance<py::tuple>(v)) {
        if (py::isinstance<py::array>(v) && py::reinterpret_borrow<py::array>(v).ndim() != 1) {
            lanzar(PyExc_ValueError, clave + " debe ser un numero o una lista de una dimension");
        }
        s += '[';
        bool primero = true;
        for (py::handle e : py::reinterpret_borrow<py::iterable>(v)) {
            if (!primero) s += ", ";
            primero = false;
            escribir_valor(s, e, clave);
        }
        s += ']';
    } else if (PyIndex_Check(v.ptr()) && !PyFloat_Check(v.ptr())) {
        int desborde = 0;
        const long long entero = PyLong_AsLongLongAndOverflow(py::int_(py::reinterpret_borrow<py::object>(v)).ptr(), &desborde);
        if (desborde != 0) lanzar(PyExc_ValueError, clave + " es demasiado grande: " + py::str(v).cast<std::string>());
        s += std::to_string(entero);
    } else if (PyFloat_Check(v.ptr()) || PyObject_HasAttrString(v.ptr(), "__float__")) {
        s += adaptadores::corto(py::float_(py::reinterpret_borrow<py::object>(v)).cast<double>());
    } else {
        lanzar(PyExc_TypeError, clave + " debe ser un numero o una lista de numeros, no " +
                                    py::str(py::type::of(v).attr("__name__")).cast<std::string>());
    }
}

// The keys of a case as keyword arguments, in the order of a case file.
constexpr const char* claves[] = {"aisladores", "C",  "CT",         "m",
                                  "CC",         "unidad", "tension_kv", "tension_linea_kv",
                                  "G",          "frecuencia_hz", "titulo"};
constexpr std::size_t numero_de_claves = std::size(claves);

Caso caso_de_claves(const std::array<py::object, numero_de_claves>& valores) {
    std::string toml;
    for (std::size_t i = 0; i < numero_de_claves; ++i) {
        if (valores[i].is_none()) continue;
        toml += claves[i];
        toml += " = ";
        escribir_valor(toml, valores[i], claves[i]);
        toml += '\n';
    }
    // Read as a file named "caso", whose title it takes by default as the command's options
    // do; a refusal names the key, with no file or line, which the keywords do not have.
    auto leido = adaptadores::leer_caso_toml(toml, "caso");
    if (const auto* r = std::get_if<adaptadores::Rechazo>(&leido)) lanzar(PyExc_ValueError, r->texto);
    return std::get<Caso>(std::move(leido));
}

Caso leer(const py::object& ruta) {
    const std::string nombre = py::str(py::module_::import("os").attr("fspath")(ruta)).cast<std::string>();
    auto bytes = adaptadores::leer_archivo(nombre);
    if (const auto* r = std::get_if<adaptadores::Rechazo>(&bytes)) {
        lanzar(PyExc_OSError, adaptadores::mensaje(*r));
    }
    const std::string& texto = std::get<std::string>(bytes);
    auto leido = nombre.ends_with(".toml") ? adaptadores::leer_caso_toml(texto, nombre)
                                           : adaptadores::leer_datos_plovek(texto, nombre);
    if (const auto* r = std::get_if<adaptadores::Rechazo>(&leido)) {
        lanzar(PyExc_ValueError, adaptadores::mensaje(*r));
    }
    return std::get<Caso>(std::move(leido));
}

Resultado calcular(const Caso& caso, bool anillo) {
    py::gil_scoped_release libre;
    return adaptadores::calcular(caso, anillo);
}

py::object tupla(const cadena::Aislador& a) { return py::make_tuple(a.aislador, a.tension_pu); }

py::object como_dict(const Resultado& r) {
    const std::string linea = adaptadores::json_lines(std::span<const Resultado>(&r, 1));
    return py::module_::import("json").attr("loads")(linea);
}

}  // namespace

PYBIND11_MODULE(plovek, m) {
    m.doc() =
        "El motor de PLOVEK: como se reparte la tension del conductor de linea a lo largo de una\n"
        "cadena de aisladores. Los aisladores se numeran 1..n desde el extremo puesto a tierra\n"
        "(la cruceta); la union k queda entre los aisladores k y k+1, la union 0 es tierra y la\n"
        "union n el conductor. Tensiones y potenciales en por unidad de la tension del conductor.";

    py::class_<Caso>(m, "Caso",
                     "Un caso de cadena de aisladores: sus capacitancias, su unidad y la tension de\n"
                     "la linea cuando se conoce.")
        .def(py::init([](py::object aisladores, py::object C, py::object CT, py::object m_,
                         py::object CC, py::object unidad, py::object tension_kv,
                         py::object tension_linea_kv, py::object G, py::object frecuencia_hz,
                         py::object titulo) {
                 return caso_de_claves({aisladores, C, CT, m_, CC, unidad, tension_kv,
                                        tension_linea_kv, G, frecuencia_hz, titulo});
             }),
             py::kw_only(), py::arg("aisladores") = py::none(), py::arg("C") = py::none(),
             py::arg("CT") = py::none(), py::arg("m") = py::none(), py::arg("CC") = py::none(),
             py::arg("unidad") = py::none(), py::arg("tension_kv") = py::none(),
             py::arg("tension_linea_kv") = py::none(), py::arg("G") = py::none(),
             py::arg("frecuencia_hz") = py::none(), py::arg("titulo") = py::none(),
             "Un caso con las claves de un archivo de caso, solo por nombre:\n"
             "  aisladores        n, de 1 a 1000000\n"
             "  C                 capacitancia propia de cada aislador (numero, o n valores desde\n"
             "                    el aislador 1), mayor que 0\n"
             "  CT                capacitancia a tierra de cada union interior (numero o n-1\n"
             "                    valores), 0 o mas; o bien\n"
             "  m                 CT/C, solo con un unico valor de C\n"
             "  CC                capacitancia al conductor de cada union interior; 0 si falta\n"
             "  unidad            'pF' (si falta), 'nF', 'uF', 'F' o 'pu': la de C, CT y CC\n"
             "  tension_kv        tension fase-tierra en kV; o bien\n"
             "  tension_linea_kv  tension entre fases en kV (se divide por la raiz de 3)\n"
             "  titulo            texto; 'caso' si falta\n"
             "Los valores son numeros, listas o arrays de numpy de una dimension. Un caso que no\n"
             "puede calcularse lanza ValueError con el mensaje de plovek-estudio, que nombra la\n"
             "clave.")
        .def_property_readonly("titulo", [](const Caso& c) { return c.titulo; })
        .def_property_readonly("unidad", [](const Caso& c) { return std::string(cadena::nombre(c.unidad)); })
        .def_property_readonly("aisladores", &Caso::aisladores, "El numero n de aisladores.")
        .def_property_readonly("C", [](const Caso& c) { return en_unidad(c.C, c.unidad); },
                               "C de cada aislador (n valores), en la unidad del caso.")
        .def_property_readonly("CT", [](const Caso& c) { return en_unidad(c.CT, c.unidad); },
                               "CT de cada union interior (n-1 valores), en la unidad del caso.")
        .def_property_readonly("CC", [](const Caso& c) { return en_unidad(c.CC, c.unidad); },
                               "CC de cada union interior (n-1 valores), en la unidad del caso.")
        .def_property_readonly("m", [](const Caso& c) { return c.m; }, "CT/C cuando el caso dio m; si no, None.")
        .def_property_readonly("tension_kv", [](const Caso& c) { return c.tension_kv; },
                               "La tension fase-tierra en kV, o None si no se conoce.")
        .def("__repr__", [](const Caso& c) {
            return "<plovek.Caso " + py::repr(py::str(c.titulo)).cast<std::string>() + ": " +
                   std::to_string(c.aisladores()) + " aisladores>";
        });

    py::class_<Resultado>(m, "Solucion",
                          "La solucion de un caso: la tension de cada aislador, el potencial de cada\n"
                          "union, la eficiencia y los aisladores mas y menos solicitados.")
        .def_property_readonly("caso", [](const Resultado& r) { return r.caso; },
                               "El caso resuelto (con el CC del anillo cuando lo hay).")
        .def_property_readonly("titulo", [](const Resultado& r) { return r.caso.titulo; })
        .def_property_readonly("aisladores", [](const Resultado& r) { return r.caso.aisladores(); })
        .def_property_readonly("tension_pu", [](const Resultado& r) { return arreglo(r.solucion.tension); },
                               "|V(k) - V(k-1)| de cada aislador k, en pu (n valores, desde el 1).")
        .def_property_readonly("potencial_pu", [](const Resultado& r) { return arreglo(r.solucion.potencial); },
                               "V(k) de cada union k, en pu (n+1 valores, desde tierra).")
        .def_property_readonly("eficiencia", [](const Resultado& r) { return r.analisis.eficiencia; },
                               "1 / (n x la mayor tension de aislador), una fraccion.")
        .def_property_readonly("mas_solicitado", [](const Resultado& r) { return tupla(r.analisis.mas_solicitado); },
                               "(aislador, tension_pu) del aislador con mas tension.")
        .def_property_readonly("menos_solicitado", [](const Resultado& r) { return tupla(r.analisis.menos_solicitado); },
                               "(aislador, tension_pu) del aislador con menos tension.")
        .def_property_readonly("tension_kv",
                               [](const Resultado& r) -> py::object {
                                   if (!r.caso.tension_kv) return py::none();
                                   std::vector<double> kv = r.solucion.tension;
                                   for (double& v : kv) v *= *r.caso.tension_kv;
                                   return arreglo(kv);
                               },
                               "La tension de cada aislador en kV, o None sin tension.")
        .def_property_readonly("fase_grados", [](const Resultado&) { return py::none(); },
                               "El angulo de la tension de cada aislador respecto de U, en grados, o\n"
                               "None sin fuga.")
        .def_property_readonly("anillo_CC",
                               [](const Resultado& r) -> py::object {
                                   if (!r.anillo) return py::none();
                                   py::list CC;
                                   for (std::size_t k = 0; k < r.anillo->CC.size(); ++k) {
                                       if (r.anillo->realizable[k]) {
                                           CC.append(cadena::en_unidad(r.anillo->CC[k], r.caso.unidad));
                                       } else {
                                           CC.append(py::none());
                                       }
                                   }
                                   return CC;
                               },
                               "Con anillo: CC(k) de cada union interior en la unidad del caso, None\n"
                               "donde no es realizable; si no, None.")
        .def_property_readonly("anillo_realizable",
                               [](const Resultado& r) -> py::object {
                                   if (!r.anillo) return py::none();
                                   return py::bool_(r.anillo->todo_realizable());
                               },
                               "Con anillo: si todas las uniones pueden tener su CC; si no, None.")
        .def("como_dict", &como_dict, "El objeto que plovek-estudio --json escribe para este caso.")
        .def("__repr__", [](const Resultado& r) {
            return "<plovek.Solucion " + py::repr(py::str(r.caso.titulo)).cast<std::string>() +
                   ": eficiencia " + adaptadores::corto(r.analisis.eficiencia) + ">";
        });

    m.def("leer", &leer, py::arg("ruta"),
          "Lee un caso: un archivo .toml o un archivo de datos de plovek. El titulo es el que da\n"
          "plovek-estudio. Un archivo que no puede leerse lanza OSError; un caso rechazado,\n"
          "ValueError con el archivo, la linea y la clave.");
    m.def("resolver", [](const Caso& caso) { return calcular(caso, false); }, py::arg("caso"),
          "Resuelve el caso: las ecuaciones nodales de la cadena en O(n).");
    m.def("anillo", [](const Caso& caso) { return calcular(caso, true); }, py::arg("caso"),
          "El anillo de guarda: las CC(k) = (k CT(k) + C(k) - C(k+1)) / (n - k) que dan a cada\n"
          "aislador 1/n de la tension; sustituyen el CC del caso y la solucion es la del caso con\n"
          "el anillo. Una union que necesitaria una capacitancia negativa no es realizable y toma 0.");
}
