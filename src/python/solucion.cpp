// The module's class Solucion: the solution of a case under a study, its arrays in numpy and
// the values its study adds.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "estudios/resultado.h"
#include "formatos/escritores.h"
#include "formatos/numeros.h"
#include "python/modulo.h"

namespace modulo {

namespace {

using estudios::Resultado;

py::object tupla(const cadena::Aislador& a) { return py::make_tuple(a.aislador, a.tension_pu); }

// A study's value in Python: a capacitance in the case's unit, an insulator as (aislador,
// tension_pu), a list as a list, an object as a dict.
py::object en_python(const estudios::Valor& valor, cadena::Unidad unidad) {
    // One overload for each kind of value, chosen by the alternative the variant holds. Lists and
    // objects call en_python again for their members, so the unit travels down to capacitances at
    // any depth.
    struct Visita {
        cadena::Unidad unidad;
        py::object operator()(std::monostate) const { return py::none(); }
        py::object operator()(double x) const { return py::float_(x); }
        py::object operator()(int k) const { return py::int_(k); }
        py::object operator()(bool b) const { return py::bool_(b); }
        // Capacitances are converted only on the way out; the state that pickle keeps stores them
        // unconverted, so a copy does not go through this rounding.
        py::object operator()(const estudios::Capacitancia& c) const { return py::float_(cadena::en_unidad(c.valor, unidad)); }
        py::object operator()(const cadena::Aislador& a) const { return tupla(a); }
        py::object operator()(const std::string& t) const { return py::str(t); }
        py::object operator()(const estudios::Valor::Lista& l) const {
            py::list lista;
            for (const estudios::Valor& v : l) lista.append(en_python(v, unidad));
            return lista;
        }
        py::object operator()(const estudios::Valor::Objeto& o) const {
            py::dict d;
            for (const estudios::Dato& miembro : o) {
                // A datum without a key has no name to stand under in the dict and is left out; of
                // two with the same key the later one wins.
                if (!miembro.clave.empty()) d[py::str(miembro.clave)] = en_python(miembro.valor, unidad);
            }
            return d;
        }
    };
    return std::visit(Visita{unidad}, valor.v);
}

// The attributes of a solution that its study gives: None under another study.
struct Atributo {
    // It serves both as the name of the Python property and as the key sought among the study's
    // data, so the two must stay the same string.
    const char* clave;
    const char* doc;
};
constexpr Atributo atributos_de_estudio[] = {
    {"anillo_CC", "Con anillo: CC(k) de cada union interior en la unidad del caso, None\n"
                  "donde no es realizable; si no, None."},
    {"anillo_realizable", "Con anillo: si todas las uniones pueden tener su CC; si no, None."},
    {"anillo_X", "Con anillo parcial: la capacitancia X anadida en cada union, en la\n"
                 "unidad del caso (0 si ningun anillo alivia la cadena); si no, None."},
    {"eficiencia_sin_anillo", "Con anillo o anillo parcial: la eficiencia de la cadena sin el; si no,\nNone."},
    {"fallados", "Los aisladores en cortocircuito, o None."},
    {"mas_solicitado_sin_fallo", "Con aisladores fallados: (aislador, tension_pu) del mas solicitado de la\n"
                                 "cadena sana; si no, None."},
    {"ajuste", "Con ajuste: {'m', 'CC' (si se ajusto), 'residuo', 'sospechosos'}; si no,\n"
               "None. residuo en la unidad de las medidas."},
    {"aisladores_para", "Con aisladores_para: {'kv_max' (el limite), 'aisladores' (el n hallado)};\n"
                        "si no, None."},
};

// The text of plovek-estudio for the case, its table cut to its first and last rows on a long
// string, then the chart of the voltage of every insulator: how a notebook shows a solution.
std::string como_html(const Resultado& r) {
    // A string of up to 40 insulators is shown whole; a longer one keeps its first 20 and last 20
    // rows.
    constexpr std::size_t filas_max = 40;
    const std::string texto = formatos::texto(std::span<const Resultado>(&r, 1));
    std::vector<std::string_view> lineas;
    for (std::size_t i = 0; i < texto.size();) {
        // A last line without a newline makes find return npos, which min brings back to the end
        // of the text.
        const std::size_t fin = std::min(texto.find('\n', i), texto.size());
        // The views point into texto, which must therefore outlive them and stay unchanged.
        lineas.emplace_back(texto.data() + i, fin - i);
        i = fin + 1;
    }
    // The table's n rows follow its header, the first line that opens with "aislador".
    const std::size_t n = static_cast<std::size_t>(r.caso.aisladores());
    std::size_t cabecera = 0;
    const auto es_cabecera = [](std::string_view l) {
        const std::size_t i = l.find_first_not_of(' ');
        // A blank line gives npos, and substr would throw on it, hence the test before it.
        return i != std::string_view::npos && l.substr(i).starts_with("aislador");
    };
    while (cabecera < lineas.size() && !es_cabecera(lineas[cabecera])) ++cabecera;
    std::string pre;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        // The subtraction is unsigned and wraps round for lines above the header, so the condition
        // below also asks for i > cabecera. When no header is found, cabecera equals the number of
        // lines and nothing is cut.
        const std::size_t fila = i - cabecera;  // from 1 on the table's rows
        // With n = 100, rows 21 to 80 are dropped, leaving 1 to 20 and 81 to 100. Lines after the
        // table have fila above n, so they stay.
        if (n > filas_max && i > cabecera && fila > filas_max / 2 && fila <= n - filas_max / 2) {
            // Only the first dropped row writes the ellipsis, so the gap is marked once; with n =
            // 41 it simply takes the place of row 21.
            if (fila == filas_max / 2 + 1) pre += "      ...\n";
            continue;
        }
        pre += lineas[i];
        pre += '\n';
    }
    std::string svg = formatos::svg(std::span<const Resultado>(&r, 1));
    // An XML declaration belongs at the start of a document, not inside a div, so its line is
    // removed. Were there no newline, npos + 1 would be 0 and nothing would be erased.
    if (svg.starts_with("<?xml")) svg.erase(0, svg.find('\n') + 1);
    // The text is escaped as a whole after the cut, so a title with < or & shows as written; the
    // chart goes in as markup.
    return "<div><pre>" + html(pre) + "</pre>" + svg + "</div>";
}

py::object como_dict(const Resultado& r) {
    // The span covers just this result, because json.loads accepts a single JSON document and
    // fails on a second one after it.
    const std::string linea = formatos::json_lines(std::span<const Resultado>(&r, 1));
    return py::module_::import("json").attr("loads")(linea);
}

}  // namespace

// The getter of caso returns a Caso, whose class must be registered for the conversion, so
// definir_caso runs first in the module. The studies in turn return a Resultado, which Python
// receives as the class registered here.
void definir_solucion(py::module_& m) {
    py::class_<Resultado> solucion(m, "Solucion",
                          "La solucion de un caso: la tension de cada aislador, el potencial de cada\n"
                          "union, la eficiencia y los aisladores mas y menos solicitados.");
    // Every property is read-only, and each access to an array builds a new one, so changing it in
    // Python leaves the solution as it was. Pickling and copying enter by __reduce_ex__, where
    // reducido refuses protocols 0 and 1, and then use the pair given to py::pickle, which checks
    // the state when it is read back.
    solucion
        .def_property_readonly("caso", [](const Resultado& r) { return Caso{r.caso}; },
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
                                   // The voltages are scaled in a copy, since the solution itself
                                   // stays in per unit: 0.25 pu with 80 kV on the conductor gives
                                   // 20 kV.
                                   std::vector<double> kv = r.solucion.tension;
                                   for (double& v : kv) v *= *r.caso.tension_kv;
                                   return arreglo(kv);
                               },
                               "La tension de cada aislador en kV, o None sin tension.")
        .def_property_readonly("fase_grados",
                               [](const Resultado& r) -> py::object {
                                   // An empty vector means that no angles were computed; otherwise
                                   // there is one for each insulator, as solucion_de_estado also
                                   // demands of a restored solution.
                                   if (r.solucion.fase.empty()) return py::none();
                                   return arreglo(r.solucion.fase);
                               },
                               "El angulo de la tension de cada aislador respecto de U, en grados, o\n"
                               "None sin fuga.")
        .def("__reduce_ex__", [](const py::object& o, int protocolo) { return reducido(o, protocolo, "Solucion"); })
        .def(py::pickle([](const Resultado& r) { return estado_de_solucion(r); },
                        [](const py::tuple& t) { return solucion_de_estado(t); }))
        .def("_repr_html_", &como_html)
        .def("como_dict", &como_dict, "El objeto que plovek-estudio --json escribe para este caso.")
        .def("__repr__", [](const Resultado& r) {
            // Python's repr puts the title in quotes and escapes its line breaks, so the
            // description stays on one line.
            return "<plovek.Solucion " + py::repr(py::str(r.caso.titulo)).cast<std::string>() +
                   ": eficiencia " + formatos::corto(r.analisis.eficiencia) + ">";
        });
    // All the names are defined on the class whatever the study, so asking for one that does not
    // apply gives None and not an AttributeError.
    for (const Atributo& a : atributos_de_estudio) {
        solucion.def_property_readonly(
            a.clave,
            [clave = std::string(a.clave)](const Resultado& r) -> py::object {
                // The search is made at each access in the data of that solution. A null pointer
                // means its study gave no such value; a datum that is present but holds no value
                // also becomes None, through en_python.
                const estudios::Dato* d = estudios::buscar(r.datos, clave);
                return d ? en_python(d->valor, r.caso.unidad) : py::none();
            },
            a.doc);
    }

}

}  // namespace modulo
