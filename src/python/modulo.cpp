// The Python module plovek: cases read or given by keywords, their solve and studies, with
// numpy arrays in and out and the JSON object of plovek-estudio.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "archivos/archivos.h"
#include "formatos/caso-toml.h"
#include "formatos/descripcion.h"
#include "formatos/datos-plovek.h"
#include "formatos/escritores.h"
#include "estudios/estudio.h"
#include "cadena/barrido.h"
#include "cadena/caso.h"

namespace py = pybind11;
using estudios::Resultado;

namespace {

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

// A value of the description without a line.
template <typename T>
formatos::Valor dato(T x) {
    formatos::Valor v;
    v.dato = std::move(x);
    return v;
}

// A Python number as the description holds it: an integer as such (a float that is whole too,
// for a key that takes an integer), any other number as a double.
std::optional<formatos::Valor> numero_de_python(py::handle v, const std::string& clave, bool entero) {
    if (PyBool_Check(v.ptr())) return dato(formatos::Ajeno{});
    if (PyIndex_Check(v.ptr()) && !PyFloat_Check(v.ptr())) {
        int desborde = 0;
        const long long i = PyLong_AsLongLongAndOverflow(py::int_(py::reinterpret_borrow<py::object>(v)).ptr(), &desborde);
        if (desborde != 0) lanzar(PyExc_ValueError, clave + " es demasiado grande: " + py::str(v).cast<std::string>());
        return dato(i);
    }
    if (PyFloat_Check(v.ptr()) || PyObject_HasAttrString(v.ptr(), "__float__")) {
        const double x = py::float_(py::reinterpret_borrow<py::object>(v)).cast<double>();
        if (entero && x == std::floor(x) && std::fabs(x) <= 1e18) return dato(static_cast<long long>(x));
        return dato(x);
    }
    return std::nullopt;
}

[[noreturn]] void tipo_desconocido(py::handle v, const std::string& clave) {
    lanzar(PyExc_TypeError, clave + " debe ser un numero o una lista de numeros, no " +
                                py::str(py::type::of(v).attr("__name__")).cast<std::string>());
}

// A keyword's value as the description holds it: text, a number, or a list, tuple or numpy
// array of one dimension (a numeric array is taken as it stands, without a copy per element
// through Python); a value of a kind the key cannot take is left for the description to refuse.
formatos::Valor valor_de(py::handle v, const formatos::Clave& clave) {
    const std::string nombre(clave.nombre);
    if (py::isinstance<py::str>(v)) return dato(v.cast<std::string>());
    const bool arreglo = py::isinstance<py::array>(v);
    if (!arreglo && !py::isinstance<py::list>(v) && !py::isinstance<py::tuple>(v)) {
        if (auto x = numero_de_python(v, nombre, clave.forma == formatos::Forma::entero)) return *x;
        tipo_desconocido(v, nombre);
    }
    if (arreglo) {
        const auto a = py::reinterpret_borrow<py::array>(v);
        if (a.ndim() != 1) lanzar(PyExc_ValueError, nombre + " debe ser un numero o una lista de una dimension");
        const char tipo = a.dtype().kind();
        if (tipo == 'b' && a.size() > 0) return dato(formatos::Ajeno{0});
        if (tipo == 'i' || tipo == 'u' || tipo == 'f') {
            const auto d = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
            return dato(std::vector<double>(d.data(), d.data() + d.size()));
        }
    }
    std::vector<double> valores;
    std::size_t i = 0;
    for (py::handle e : py::reinterpret_borrow<py::iterable>(v)) {
        if (py::isinstance<py::str>(e) || py::isinstance<py::list>(e) || py::isinstance<py::tuple>(e) ||
            py::isinstance<py::array>(e)) {
            return dato(formatos::Ajeno{i});
        }
        auto x = numero_de_python(e, nombre, false);
        if (!x) tipo_desconocido(e, nombre);
        if (std::holds_alternative<formatos::Ajeno>(x->dato)) return dato(formatos::Ajeno{i});
        const auto* entero = std::get_if<long long>(&x->dato);
        valores.push_back(entero ? static_cast<double>(*entero) : std::get<double>(x->dato));
        ++i;
    }
    return dato(std::move(valores));
}

// The couplings of a network as the description holds them: a list or tuple of triples
// [i, j, valor], or a square numpy array of partial capacitances, (n+1) x (n+1), read from its
// upper triangle (its diagonal ignored, its zeros absent pairs) once it is found symmetric
// (each pair equal to 1e-9 of itself, the mean of the two taken).
// A numpy array of two dimensions is always such a matrix; `n` is then its n.
formatos::Valor ternas_de(py::handle v, std::optional<long long>& n) {
    formatos::Valor valor;
    std::vector<formatos::Terna> ternas;
    if (py::isinstance<py::array>(v)) {
        const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(v);
        if (!a || a.ndim() != 2 || a.shape(0) != a.shape(1) || a.shape(0) < 2) {
            lanzar(PyExc_ValueError, "acoplamientos debe ser una lista de ternas [i, j, valor] o una matriz cuadrada "
                                     "de (n+1) x (n+1)");
        }
        const auto lado = static_cast<std::size_t>(a.shape(0));
        const double* c = a.data();
        for (std::size_t i = 0; i < lado; ++i) {
            for (std::size_t j = i + 1; j < lado; ++j) {
                const double x = c[i * lado + j], y = c[j * lado + i];
                // A value that is not finite is kept as given, for the check of the values to name.
                if (!std::isfinite(x) || !std::isfinite(y)) {
                    ternas.push_back({static_cast<double>(i), static_cast<double>(j), std::isfinite(x) ? y : x});
                    continue;
                }
                if (!(x == y || std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y)))) {
                    lanzar(PyExc_ValueError, "acoplamientos debe ser una matriz simetrica: c(" + std::to_string(i) + ", " +
                                                 std::to_string(j) + ") y c(" + std::to_string(j) + ", " +
                                                 std::to_string(i) + ") difieren");
                }
                if (x != 0.0) ternas.push_back({static_cast<double>(i), static_cast<double>(j), 0.5 * (x + y)});
            }
        }
        n = static_cast<long long>(lado - 1);
        valor.dato = std::move(ternas);
        return valor;
    }
    if (!py::isinstance<py::list>(v) && !py::isinstance<py::tuple>(v)) {
        lanzar(PyExc_TypeError, "acoplamientos debe ser una lista de ternas [i, j, valor], no " +
                                    py::str(py::type::of(v).attr("__name__")).cast<std::string>());
    }
    std::size_t e = 0;
    for (py::handle t : py::reinterpret_borrow<py::iterable>(v)) {
        const bool secuencia = py::isinstance<py::list>(t) || py::isinstance<py::tuple>(t) || py::isinstance<py::array>(t);
        formatos::Terna terna{};
        bool bien = secuencia && py::len(t) == 3;
        for (std::size_t k = 0; bien && k < 3; ++k) {
            auto x = numero_de_python(t[py::int_(k)], "acoplamientos", false);
            if (!x || std::holds_alternative<formatos::Ajeno>(x->dato)) {
                bien = false;
            } else {
                const auto* entero = std::get_if<long long>(&x->dato);
                terna[k] = entero ? static_cast<double>(*entero) : std::get<double>(x->dato);
            }
        }
        if (!bien) {
            valor.dato = formatos::Ajeno{e};
            return valor;
        }
        ternas.push_back(terna);
        ++e;
    }
    valor.dato = std::move(ternas);
    return valor;
}

// The keys of a case as keyword arguments, in the order of the table of keys.
constexpr std::size_t numero_de_claves = formatos::claves.size();
constexpr bool en_el_orden_de_las_claves(std::array<std::string_view, numero_de_claves> nombres) {
    for (std::size_t i = 0; i < numero_de_claves; ++i) {
        if (formatos::claves[i].nombre != nombres[i]) return false;
    }
    return true;
}
static_assert(en_el_orden_de_las_claves({"titulo", "unidad", "aisladores", "C", "CT", "m", "CC", "tension_kv",
                                         "tension_linea_kv", "G", "frecuencia_hz", "acoplamientos"}),
              "Caso(...) hands its keywords over in this order");

Caso caso_de_claves(const std::array<py::object, numero_de_claves>& valores) {
    formatos::Descripcion d;
    d.procedencia = formatos::Procedencia::palabras;
    std::optional<long long> de_la_matriz;
    for (std::size_t i = 0; i < numero_de_claves; ++i) {
        if (valores[i].is_none()) continue;
        d.valores[i] = formatos::claves[i].forma == formatos::Forma::ternas ? ternas_de(valores[i], de_la_matriz)
                                                                            : valor_de(valores[i], formatos::claves[i]);
    }
    if (de_la_matriz) {
        const auto* dado = std::get_if<long long>(&d["aisladores"].dato);
        if (dado && *dado != *de_la_matriz) {
            lanzar(PyExc_ValueError, "acoplamientos es una matriz de " + std::to_string(*de_la_matriz + 1) + " x " +
                                         std::to_string(*de_la_matriz + 1) + ": da " + std::to_string(*de_la_matriz) +
                                         " aisladores, no " + std::to_string(*dado));
        }
        d["aisladores"].dato = *de_la_matriz;
    }
    d.sin_aisladores = !d["aisladores"].dado() && !d["acoplamientos"].dado();
    auto caso = formatos::caso_de(d);
    if (const auto* n = std::get_if<formatos::Negativa>(&caso)) lanzar(PyExc_ValueError, n->texto);
    return Caso{std::get<cadena::Caso>(std::move(caso)), d.sin_aisladores};
}

Caso leer(const py::object& ruta) {
    const std::string nombre = py::str(py::module_::import("os").attr("fspath")(ruta)).cast<std::string>();
    auto bytes = archivos::leer_archivo(nombre);
    if (const auto* r = std::get_if<archivos::Rechazo>(&bytes)) {
        lanzar(PyExc_OSError, archivos::mensaje(*r));
    }
    const std::string& texto = std::get<std::string>(bytes);
    auto leido = nombre.ends_with(".toml") ? formatos::leer_caso_toml(texto, nombre)
                                           : formatos::leer_datos_plovek(texto, nombre);
    if (const auto* r = std::get_if<formatos::Rechazo>(&leido)) {
        lanzar(PyExc_ValueError, formatos::mensaje(*r));
    }
    return Caso{std::get<cadena::Caso>(std::move(leido))};
}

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

// A study's refusal: the study and the reason.
void comprobar(const char* estudio, const std::optional<std::string>& defecto) {
    if (defecto) lanzar(PyExc_ValueError, std::string(estudio) + ": " + *defecto);
}

// Every combination of the values of each swept name (a list, an array or one number), the
// first name varying slowest, computed on every core with the interpreter free; per case the
// efficiency and the most stressed insulator, and the values of the combination.
py::dict barrido(const Caso& c, const py::kwargs& nombres) {
    const cadena::Caso& caso = c.completo();
    cadena::Barrido b;
    std::vector<std::string> claves_barridas;
    for (const auto& [clave, objeto] : nombres) {
        const std::string nombre = py::str(clave).cast<std::string>();
        const auto parametro = cadena::parametro_de(nombre);
        if (!parametro) {
            comprobar("barrido", nombre + " no puede barrerse: aisladores, m, C, CT, CC, kv o kv_linea");
        }
        const auto v = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(objeto);
        if (!v || v.ndim() > 1) comprobar("barrido", nombre + " debe ser un numero o una lista de numeros de una dimension");
        std::vector<double> valores(v.data(), v.data() + v.size());
        for (const double x : valores) {
            if (auto e = cadena::comprobar_valor(*parametro, x)) comprobar("barrido", nombre + ": " + *e + ", no " + formatos::corto(x));
        }
        b.ejes.push_back({*parametro, std::move(valores)});
        claves_barridas.push_back(nombre);
    }
    comprobar("barrido", cadena::comprobar_barrido(b));
    if (auto d = estudios::comprobar(caso, estudios::Barrido{b, {}})) lanzar(PyExc_ValueError, "barrido: " + d->texto);

    const auto casos = static_cast<py::ssize_t>(b.casos());
    py::array_t<double> eficiencia(casos), tension_pu(casos), tension_kv(casos);
    py::array_t<std::int64_t> aislador(casos);
    std::vector<py::array_t<double>> barridos;
    for (std::size_t j = 0; j < b.ejes.size(); ++j) barridos.emplace_back(casos);
    double *e = eficiencia.mutable_data(), *t = tension_pu.mutable_data(), *kv = tension_kv.mutable_data();
    std::int64_t* a = aislador.mutable_data();
    std::vector<double*> columnas;
    for (auto& x : barridos) columnas.push_back(x.mutable_data());
    {
        py::gil_scoped_release libre;
        struct Nada {
            void clear() {}
        };
        // Each case fills its own row of the arrays, on the worker that computed it.
        cadena::barrer<cadena::Calculado, Nada>(
            std::span(&caso, 1), b,
            [&](std::uint64_t i, std::span<const double> valores, const cadena::Calculado& r, Nada&) {
                for (std::size_t j = 0; j < valores.size(); ++j) columnas[j][i] = valores[j];
                e[i] = r.analisis.eficiencia;
                a[i] = r.analisis.mas_solicitado.aislador;
                t[i] = r.analisis.mas_solicitado.tension_pu;
                kv[i] = r.caso.tension_kv ? r.analisis.mas_solicitado.tension_pu * *r.caso.tension_kv : NAN;
            },
            [](std::uint64_t, const cadena::Calculado&, Nada&) { return true; });
    }
    py::dict d;
    d["eficiencia"] = eficiencia;
    d["aislador"] = aislador;
    d["tension_pu"] = tension_pu;
    d["tension_kv"] = tension_kv;
    for (std::size_t j = 0; j < barridos.size(); ++j) {
        if (b.ejes[j].parametro == cadena::Parametro::aisladores) {
            d[py::str(claves_barridas[j])] = barridos[j].attr("astype")("int64");
        } else {
            d[py::str(claves_barridas[j])] = barridos[j];
        }
    }
    return d;
}

py::object tupla(const cadena::Aislador& a) { return py::make_tuple(a.aislador, a.tension_pu); }

// A study's value in Python: a capacitance in the case's unit, an insulator as (aislador,
// tension_pu), a list as a list, an object as a dict.
py::object en_python(const estudios::Valor& valor, cadena::Unidad unidad) {
    struct Visita {
        cadena::Unidad unidad;
        py::object operator()(std::monostate) const { return py::none(); }
        py::object operator()(double x) const { return py::float_(x); }
        py::object operator()(int k) const { return py::int_(k); }
        py::object operator()(bool b) const { return py::bool_(b); }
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
                if (!miembro.clave.empty()) d[py::str(miembro.clave)] = en_python(miembro.valor, unidad);
            }
            return d;
        }
    };
    return std::visit(Visita{unidad}, valor.v);
}

// The attributes of a solution that its study gives: None under another study.
struct Atributo {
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

py::object como_dict(const Resultado& r) {
    const std::string linea = formatos::json_lines(std::span<const Resultado>(&r, 1));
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
                         py::object titulo, py::object acoplamientos) {
                 // In the order of formatos::claves.
                 return caso_de_claves({titulo, unidad, aisladores, C, CT, m_, CC, tension_kv,
                                        tension_linea_kv, G, frecuencia_hz, acoplamientos});
             }),
             py::kw_only(), py::arg("aisladores") = py::none(), py::arg("C") = py::none(),
             py::arg("CT") = py::none(), py::arg("m") = py::none(), py::arg("CC") = py::none(),
             py::arg("unidad") = py::none(), py::arg("tension_kv") = py::none(),
             py::arg("tension_linea_kv") = py::none(), py::arg("G") = py::none(),
             py::arg("frecuencia_hz") = py::none(), py::arg("titulo") = py::none(),
             py::arg("acoplamientos") = py::none(),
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
             "  acoplamientos     en lugar de C, CT, m y CC: la red de capacitancias parciales,\n"
             "                    una lista de ternas [i, j, valor] entre los nudos 0 <= i < j <= n\n"
             "                    o una matriz de numpy simetrica de (n+1) x (n+1) (sin diagonal);\n"
             "                    n es aisladores, o el mayor j (el lado menos 1 de una matriz)\n"
             "Los valores son numeros, listas o arrays de numpy de una dimension. Un caso que no\n"
             "puede calcularse lanza ValueError con el mensaje de plovek-estudio, que nombra la\n"
             "clave.")
        .def_property_readonly("titulo", [](const Caso& c) { return c.caso.titulo; })
        .def_property_readonly("unidad", [](const Caso& c) { return std::string(cadena::nombre(c.caso.unidad)); })
        .def_property_readonly("aisladores",
                               [](const Caso& c) -> py::object {
                                   if (c.sin_aisladores) return py::none();
                                   return py::int_(c.caso.aisladores());
                               },
                               "El numero n de aisladores; None en un caso dado sin el.")
        .def_property_readonly("C", [](const Caso& c) { return en_unidad(c.caso.C, c.caso.unidad); },
                               "C de cada aislador (n valores), en la unidad del caso.")
        .def_property_readonly("CT", [](const Caso& c) { return en_unidad(c.caso.CT, c.caso.unidad); },
                               "CT de cada union interior (n-1 valores), en la unidad del caso.")
        .def_property_readonly("CC", [](const Caso& c) { return en_unidad(c.caso.CC, c.caso.unidad); },
                               "CC de cada union interior (n-1 valores), en la unidad del caso.")
        .def_property_readonly("G",
                               [](const Caso& c) -> py::object {
                                   if (c.caso.G.empty()) return py::none();
                                   std::vector<double> G = c.caso.G;
                                   for (double& g : G) g *= 1e6;
                                   return arreglo(G);
                               },
                               "La conductancia de fuga de cada aislador en microsiemens, o None sin fuga.")
        .def_property_readonly("frecuencia_hz", [](const Caso& c) { return c.caso.frecuencia_hz; })
        .def_property_readonly("m", [](const Caso& c) { return c.caso.m; }, "CT/C cuando el caso dio m; si no, None.")
        .def_property_readonly("tension_kv", [](const Caso& c) { return c.caso.tension_kv; },
                               "La tension fase-tierra en kV, o None si no se conoce.")
        .def("__repr__", [](const Caso& c) {
            return "<plovek.Caso " + py::repr(py::str(c.caso.titulo)).cast<std::string>() + ": " +
                   (c.sin_aisladores ? std::string("sin aisladores") : std::to_string(c.caso.aisladores()) + " aisladores") +
                   ">";
        });

    py::class_<Resultado> solucion(m, "Solucion",
                          "La solucion de un caso: la tension de cada aislador, el potencial de cada\n"
                          "union, la eficiencia y los aisladores mas y menos solicitados.");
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
                                   std::vector<double> kv = r.solucion.tension;
                                   for (double& v : kv) v *= *r.caso.tension_kv;
                                   return arreglo(kv);
                               },
                               "La tension de cada aislador en kV, o None sin tension.")
        .def_property_readonly("fase_grados",
                               [](const Resultado& r) -> py::object {
                                   if (r.solucion.fase.empty()) return py::none();
                                   return arreglo(r.solucion.fase);
                               },
                               "El angulo de la tension de cada aislador respecto de U, en grados, o\n"
                               "None sin fuga.")
        .def("como_dict", &como_dict, "El objeto que plovek-estudio --json escribe para este caso.")
        .def("__repr__", [](const Resultado& r) {
            return "<plovek.Solucion " + py::repr(py::str(r.caso.titulo)).cast<std::string>() +
                   ": eficiencia " + formatos::corto(r.analisis.eficiencia) + ">";
        });
    for (const Atributo& a : atributos_de_estudio) {
        solucion.def_property_readonly(
            a.clave,
            [clave = std::string(a.clave)](const Resultado& r) -> py::object {
                const estudios::Dato* d = estudios::buscar(r.datos, clave);
                return d ? en_python(d->valor, r.caso.unidad) : py::none();
            },
            a.doc);
    }

    m.def("leer", &leer, py::arg("ruta"),
          "Lee un caso: un archivo .toml o un archivo de datos de plovek. El titulo es el que da\n"
          "plovek-estudio. Un archivo que no puede leerse lanza OSError; un caso rechazado,\n"
          "ValueError con el archivo, la linea y la clave.");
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
    m.def("barrido", &barrido, py::arg("caso"),
          "barrido(caso, **{NOMBRE: valores}): cada combinacion de los valores (una lista o un\n"
          "numero; el primer nombre varia mas despacio), NOMBRE uno de aisladores, m, C, CT, CC (en\n"
          "la unidad del caso), kv (fase-tierra) o kv_linea (entre fases). Se calcula en C++ en\n"
          "todos los nucleos. Devuelve un dict de arrays de\n"
          "numpy, uno por caso: eficiencia, aislador (int64, el mas solicitado), tension_pu,\n"
          "tension_kv (NaN sin tension) y uno por nombre barrido.");
}
