// The module's class Caso: a case given by keywords (numbers, lists or numpy arrays straight
// into the description of a case) or read from a file.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archivos/archivos.h"
#include "cadena/aisladores-para.h"
#include "formatos/caso-toml.h"
#include "datos-plovek/datos-plovek.h"
#include "formatos/descripcion.h"
#include "formatos/numeros.h"
#include "python/modulo.h"

namespace modulo {

namespace {

// A value of the description without a line.
template <typename T>
formatos::Valor dato(T x) {
    // T has to be one of the types the description's value can hold, which is why callers build
    // the exact one: long long, double, a string, a vector of doubles or an Ajeno.
    formatos::Valor v;
    v.dato = std::move(x);
    return v;
}

// A Python number as the description holds it: an integer as such, any other real number as a
// double (so a float for aisladores is refused, as in a case file); a complex one is a TypeError.
std::optional<formatos::Valor> numero_de_python(py::handle v, const std::string& clave) {
    // Python's bool is a subclass of int, so this test has to come first or True would pass below
    // as the integer 1. It gives an Ajeno, not nullopt: the value is recorded as one of the wrong
    // kind, and the refusal comes later.
    if (PyBool_Check(v.ptr())) return dato(formatos::Ajeno{});
    if (PyFloat_Check(v.ptr())) return dato(PyFloat_AsDouble(v.ptr()));
    // Must precede the __float__ test, since numpy's complex scalars have that method too and
    // would lose their imaginary part. The numpy test is needed beside the first one because
    // complex64 is not a subclass of Python's complex.
    if (PyComplex_Check(v.ptr()) || py::isinstance(v, py::module_::import("numpy").attr("complexfloating"))) {
        lanzar(PyExc_TypeError, clave + " debe ser real, no complejo (" + citado(tipo_de(v)) + ")");
    }
    // The index protocol takes numpy's integers as well as Python's int. An integer beyond long
    // long, such as 2**63, sets `desborde` and is refused by name instead of wrapping round.
    if (PyIndex_Check(v.ptr())) {
        int desborde = 0;
        const long long i = PyLong_AsLongLongAndOverflow(py::int_(py::reinterpret_borrow<py::object>(v)).ptr(), &desborde);
        if (desborde != 0) lanzar(PyExc_ValueError, clave + " es demasiado grande: " + citado(py::str(v).cast<std::string>()));
        return dato(i);
    }
    // Catches real numbers that are neither float nor integer, such as numpy's float32, Decimal or
    // Fraction.
    if (PyObject_HasAttrString(v.ptr(), "__float__")) {
        return dato(py::float_(py::reinterpret_borrow<py::object>(v)).cast<double>());
    }
    // Nothing numeric was found; the caller decides whether that is a TypeError or a wrong element
    // to point at.
    return std::nullopt;
}

// Being noreturn, it lets callers use the optional they have just tested without another branch.
[[noreturn]] void tipo_desconocido(py::handle v, const std::string& clave) {
    lanzar(PyExc_TypeError, clave + " debe ser un numero o una lista de numeros, no " + citado(tipo_de(v)));
}

// A keyword's value as the description holds it: text, a number, or a list, tuple or numpy
// array of one dimension (a numeric array is taken as it stands, without a copy per element
// through Python); a value of a kind the key cannot take is left for the description to refuse.
formatos::Valor valor_de(py::handle v, const formatos::Clave& clave) {
    const std::string nombre(clave.nombre);
    if (py::isinstance<py::str>(v)) return dato(v.cast<std::string>());
    // Arrays are told apart from lists because they carry a dimension and an element type, which
    // settle most cases below without looking at the elements.
    const bool arreglo = py::isinstance<py::array>(v);
    if (!arreglo && !py::isinstance<py::list>(v) && !py::isinstance<py::tuple>(v)) {
        if (auto x = numero_de_python(v, nombre)) return *x;
        tipo_desconocido(v, nombre);
    }
    if (arreglo) {
        const auto a = py::reinterpret_borrow<py::array>(v);
        // This also refuses an array of zero dimensions, such as np.array(5.0), though it holds a
        // single number.
        if (a.ndim() != 1) lanzar(PyExc_ValueError, nombre + " debe ser un numero o una lista de una dimension");
        const char tipo = a.dtype().kind();
        // An array of booleans is wrong from its first element, hence index 0. An empty one has no
        // element to blame, so it goes on to the loop and comes out as an empty list.
        if (tipo == 'b' && a.size() > 0) return dato(formatos::Ajeno{0});
        if (tipo == 'c') lanzar(PyExc_TypeError, nombre + " debe ser real, no un array complejo");
        if (tipo == 'i' || tipo == 'u' || tipo == 'f') {
            // The conversion gives contiguous doubles whatever the array's stride or element
            // width, which the pointer range in the next line relies on; a view such as a[::2] is
            // therefore read properly. Integers beyond 2**53 may be rounded.
            const auto d = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
            return dato(std::vector<double>(d.data(), d.data() + d.size()));
        }
    }
    // Lists, tuples and arrays of other kinds, such as those of Python objects, are read element
    // by element.
    std::vector<double> valores;
    std::size_t i = 0;
    for (py::handle e : py::reinterpret_borrow<py::iterable>(v)) {
        // Text or a nested sequence is recorded by its position, counted from 0: [1.5, "x"] gives
        // Ajeno{1}. Other objects that are not numbers, such as None, raise a TypeError further
        // down.
        if (py::isinstance<py::str>(e) || py::isinstance<py::list>(e) || py::isinstance<py::tuple>(e) ||
            py::isinstance<py::array>(e)) {
            return dato(formatos::Ajeno{i});
        }
        auto x = numero_de_python(e, nombre);
        if (!x) tipo_desconocido(e, nombre);
        if (std::holds_alternative<formatos::Ajeno>(x->dato)) return dato(formatos::Ajeno{i});
        // Inside a list an integer becomes a double; only a number given alone keeps its integer
        // type, so aisladores=[12] does not arrive as the integer 12.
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
        // Checked before the conversion to double, which would otherwise discard the imaginary
        // parts.
        if (py::reinterpret_borrow<py::array>(v).dtype().kind() == 'c') {
            lanzar(PyExc_TypeError, "acoplamientos debe ser real, no un array complejo");
        }
        // ensure() gives an empty handle instead of throwing when the conversion fails, so `a` is
        // tested before its shape. The least side is 2, the nodes 0 and 1 of a single insulator.
        const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(v);
        if (!a || a.ndim() != 2 || a.shape(0) != a.shape(1) || a.shape(0) < 2) {
            lanzar(PyExc_ValueError, "acoplamientos debe ser una lista de ternas [i, j, valor] o una matriz cuadrada "
                                     "de (n+1) x (n+1)");
        }
        const auto lado = static_cast<std::size_t>(a.shape(0));
        const double* c = a.data();
        for (std::size_t i = 0; i < lado; ++i) {
            for (std::size_t j = i + 1; j < lado; ++j) {
                // The matrix is stored by rows: with a side of 3, the pair (0, 2) compares c[2]
                // with c[6].
                const double x = c[i * lado + j], y = c[j * lado + i];
                // A value that is not finite is kept as given, for the check of the values to name.
                if (!std::isfinite(x) || !std::isfinite(y)) {
                    // Takes whichever of the two is not finite, x if both are. Without this branch
                    // a NaN would fail the comparisons below and be reported as a lack of
                    // symmetry.
                    ternas.push_back({static_cast<double>(i), static_cast<double>(j), std::isfinite(x) ? y : x});
                    continue;
                }
                // The tolerance is relative to the larger of the two: 100 and 100.00000005 pass,
                // 100 and 100.000001 do not. A zero facing any other value fails too.
                if (!(x == y || std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y)))) {
                    lanzar(PyExc_ValueError, "acoplamientos debe ser una matriz simetrica: c(" + std::to_string(i) + ", " +
                                                 std::to_string(j) + ") y c(" + std::to_string(j) + ", " +
                                                 std::to_string(i) + ") difieren");
                }
                // Testing x alone is enough to drop an absent pair, because the symmetry check has
                // already made sure that x and y are either both zero or both not.
                if (x != 0.0) ternas.push_back({static_cast<double>(i), static_cast<double>(j), 0.5 * (x + y)});
            }
        }
        // Nodes run from 0 to n, so a 13 x 13 matrix means 12 insulators. `n` is set only on this
        // path; with a list of triples it stays empty.
        n = static_cast<long long>(lado - 1);
        valor.dato = std::move(ternas);
        return valor;
    }
    if (!py::isinstance<py::list>(v) && !py::isinstance<py::tuple>(v)) {
        lanzar(PyExc_TypeError, "acoplamientos debe ser una lista de ternas [i, j, valor], no " + citado(tipo_de(v)));
    }
    std::size_t e = 0;
    for (py::handle t : py::reinterpret_borrow<py::iterable>(v)) {
        // A triple may be a list, a tuple or an array. The length is asked for only once the
        // element is known to be one of these, so a bare number in the list does not raise an
        // error from len().
        const bool secuencia = py::isinstance<py::list>(t) || py::isinstance<py::tuple>(t) || py::isinstance<py::array>(t);
        formatos::Terna terna{};
        bool bien = secuencia && py::len(t) == 3;
        // Stops at the first bad component. The node numbers are stored as doubles beside the
        // value, [0, 1, 2.5] becoming {0.0, 1.0, 2.5}; whether they are whole and in range is not
        // checked here.
        for (std::size_t k = 0; bien && k < 3; ++k) {
            auto x = numero_de_python(t[py::int_(k)], "acoplamientos");
            if (!x || std::holds_alternative<formatos::Ajeno>(x->dato)) {
                bien = false;
            } else {
                const auto* entero = std::get_if<long long>(&x->dato);
                terna[k] = entero ? static_cast<double>(*entero) : std::get<double>(x->dato);
            }
        }
        if (!bien) {
            // The first bad triple ends the reading, and the triples gathered so far are dropped:
            // the result holds only its position, counted from 0.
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
// Runs at compile time for the assertion below. caso_de_claves pairs values and keys by index
// alone, so a key added, removed, renamed or moved in the table must stop the build here instead
// of putting one keyword's value under another key.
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
        d.valores[i] = formatos::claves[i].tipo == formatos::TipoDeClave::ternas ? ternas_de(valores[i], de_la_matriz)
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
    // Without aisladores (nor a network) the case is one without n, which the study that finds n
    // takes and the others refuse.
    d.admite_sin_aisladores = true;
    auto caso = formatos::caso_de(d);
    if (const auto* n = std::get_if<formatos::Negativa>(&caso)) lanzar(PyExc_ValueError, n->texto);
    return Caso{std::get<cadena::Caso>(std::move(caso))};
}

// The path as the file system takes it: a str, bytes or os.PathLike, its bytes as given.
std::string ruta_de(const py::object& ruta) {
    const py::module_ os = py::module_::import("os");
    // Checked before fsencode so that a wrong type is refused in this module's own words. PathLike
    // covers pathlib's paths and any other object with __fspath__.
    if (!py::isinstance<py::str>(ruta) && !py::isinstance<py::bytes>(ruta) && !py::isinstance(ruta, os.attr("PathLike"))) {
        lanzar(PyExc_TypeError, "leer: ruta debe ser un texto, bytes o os.PathLike, no " + citado(tipo_de(ruta)));
    }
    // fsencode undoes the way Python decodes file names, so a name that is not valid text in the
    // system's encoding, as os.listdir returns it, gets its original bytes back.
    const std::string nombre = os.attr("fsencode")(ruta).cast<std::string>();
    // A std::string can hold a NUL but a C path ends at it, so the system would be asked for a
    // shorter name than the one given.
    if (nombre.find('\0') != std::string::npos) lanzar(PyExc_ValueError, "leer: la ruta contiene un caracter NUL");
    return nombre;
}

// The refusal of a file as the module's message: its name quoted as ruta_citada does.
std::string mensaje_de(archivos::Rechazo r) {
    r.archivo = ruta_citada(r.archivo);
    return archivos::mensaje(r);
}

// Subtle: the file is read with the interpreter free, so that other threads run (a writer of
// the FIFO among them), and the reading asks between its waits whether a signal's handler has
// raised: Ctrl-C then ends it with the handler's KeyboardInterrupt alone.
Caso leer(const py::object& ruta) {
    const std::string nombre = ruta_de(ruta);
    std::optional<archivos::Leido<std::string>> bytes;
    {
        py::gil_scoped_release libre;
        bytes = archivos::leer_archivo(nombre, [] { return sin_senales(); });
    }
    if (!bytes) throw py::error_already_set();
    if (const auto* r = std::get_if<archivos::Rechazo>(&*bytes)) lanzar(PyExc_OSError, mensaje_de(*r));
    const std::string& texto = std::get<std::string>(*bytes);
    auto leido = nombre.ends_with(".toml") ? formatos::leer_caso_toml(texto, nombre)
                                           : formatos::leer_datos_plovek(texto, nombre);
    if (const auto* r = std::get_if<formatos::Rechazo>(&leido)) lanzar(PyExc_ValueError, mensaje_de(*r));
    Caso caso{std::get<cadena::Caso>(std::move(leido))};
    // A title made of a name, or read from a data file, in bytes that are not UTF-8.
    caso.caso.titulo = legible(caso.caso.titulo);
    return caso;
}

// The case whose arrays the attributes C, CT, CC and G show: a case without n shows those of a
// string of two, the shortest with a value of every kind, as the module has always shown it.
class Arreglos {
public:
    explicit Arreglos(const Caso& c) : caso_(c.caso) {
        if (caso_.sin_aisladores()) de_dos_ = cadena::con_aisladores(caso_, 2);
    }
    const cadena::Caso& de() const { return de_dos_ ? *de_dos_ : caso_; }

private:
    const cadena::Caso& caso_;
    std::optional<cadena::Caso> de_dos_;
};

// A case as a notebook shows it: its title, n, unit and tension, then the values of every
// insulator (C, G) and of the joint above it (CT, CC), cut to the first and last rows on a long
// string.
std::string como_html(const Caso& c) {
    constexpr std::size_t filas_max = 40;
    const cadena::Caso& k = c.caso;
    const std::size_t n = k.C.size();
    std::string s = "<div><p><b>" + html(k.titulo) + "</b>: " +
                    (k.sin_aisladores() ? std::string("sin aisladores") : std::to_string(n) + " aisladores") +
                    ", unidad " + std::string(cadena::nombre(k.unidad));
    if (k.m) s += ", m = " + formatos::corto(*k.m);
    s += k.tension_kv ? ", tension fase-tierra " + formatos::corto(*k.tension_kv) + " kV" : std::string(", sin tension");
    if (k.con_fuga()) s += ", con fuga a " + formatos::corto(k.frecuencia_hz) + " Hz";
    if (k.red) s += ", dado como red";
    const auto lejanos = std::count_if(k.acoplamientos.begin(), k.acoplamientos.end(),
                                       [](const cadena::Acoplamiento& a) { return a.valor > 0.0; });
    if (lejanos > 0) s += " (" + std::to_string(lejanos) + " acoplamientos mas alla de los vecinos)";
    s += "</p>";
    if (n == 0) return s + "</div>";
    const bool fuga = !k.G.empty();
    s += "<table><tr><th>aislador</th><th>C</th><th>CT</th><th>CC</th>";
    if (fuga) s += "<th>G (uS)</th>";
    s += "</tr>";
    // Six significant digits, as the text of a solution shows its numbers.
    const auto celda = [](double x) {
        char cifras[32];
        std::snprintf(cifras, sizeof cifras, "%.6g", x);
        return "<td>" + std::string(cifras) + "</td>";
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (n > filas_max && i >= filas_max / 2 && i < n - filas_max / 2) {
            if (i == filas_max / 2) s += "<tr><td>...</td></tr>";
            continue;
        }
        s += "<tr><td>" + std::to_string(i + 1) + "</td>" + celda(cadena::en_unidad(k.C[i], k.unidad));
        s += i + 1 < n ? celda(cadena::en_unidad(k.CT[i], k.unidad)) + celda(cadena::en_unidad(k.CC[i], k.unidad))
                       : std::string("<td></td><td></td>");
        if (fuga) s += celda(k.G[i] * 1e6);
        s += "</tr>";
    }
    return s + "</table></div>";
}

}  // namespace

void definir_caso(py::module_& m) {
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
             "  G                 conductancia de fuga de cada aislador en microsiemens (numero o\n"
             "                    n valores), 0 o mas; sin ella, la cadena no tiene fuga\n"
             "  frecuencia_hz     frecuencia de la linea en Hz; 50 si falta (solo cuenta con fuga)\n"
             "  titulo            texto; 'caso' si falta\n"
             "  acoplamientos     en lugar de C, CT, m y CC: la red de capacitancias parciales,\n"
             "                    una lista de ternas [i, j, valor] entre los nudos 0 <= i < j <= n\n"
             "                    o una matriz de numpy simetrica de (n+1) x (n+1) (sin diagonal);\n"
             "                    n es aisladores, o el mayor j (el lado menos 1 de una matriz)\n"
             "Los valores son numeros, listas o arrays de numpy de una dimension, reales (un\n"
             "complejo es TypeError); aisladores es un entero, como en un archivo de caso. Un caso\n"
             "que no puede calcularse lanza ValueError con el mensaje de plovek-estudio, que nombra\n"
             "la clave. Un Caso se copia y se guarda con pickle (desde su protocolo 2).")
        .def(py::init([](const py::args& posicionales, const py::kwargs& claves) -> Caso {
                 if (!posicionales.empty()) lanzar(PyExc_TypeError, "Caso: las claves se dan por nombre, como aisladores=12");
                 for (const auto& [clave, valor] : claves) {
                     const std::string nombre = py::str(clave).cast<std::string>();
                     if (!formatos::clave_de(nombre)) lanzar(PyExc_TypeError, "Caso: clave desconocida " + citado(nombre));
                 }
                 lanzar(PyExc_TypeError, "Caso: argumentos no validos");
             }),
             "Cualquier otra llamada lanza TypeError: una clave desconocida la nombra.")
        .def_property_readonly("titulo", [](const Caso& c) { return c.caso.titulo; })
        .def_property_readonly("unidad", [](const Caso& c) { return std::string(cadena::nombre(c.caso.unidad)); })
        .def_property_readonly("aisladores",
                               [](const Caso& c) -> py::object {
                                   if (c.caso.sin_aisladores()) return py::none();
                                   return py::int_(c.caso.aisladores());
                               },
                               "El numero n de aisladores; None en un caso dado sin el.")
        .def_property_readonly("C", [](const Caso& c) { return en_unidad(Arreglos(c).de().C, c.caso.unidad); },
                               "C de cada aislador (n valores), en la unidad del caso.")
        .def_property_readonly("CT", [](const Caso& c) { return en_unidad(Arreglos(c).de().CT, c.caso.unidad); },
                               "CT de cada union interior (n-1 valores), en la unidad del caso.")
        .def_property_readonly("CC", [](const Caso& c) { return en_unidad(Arreglos(c).de().CC, c.caso.unidad); },
                               "CC de cada union interior (n-1 valores), en la unidad del caso.")
        .def_property_readonly("G",
                               [](const Caso& c) -> py::object {
                                   std::vector<double> G = Arreglos(c).de().G;
                                   if (G.empty()) return py::none();
                                   for (double& g : G) g *= 1e6;
                                   return arreglo(G);
                               },
                               "La conductancia de fuga de cada aislador en microsiemens, o None sin fuga.")
        .def_property_readonly("frecuencia_hz", [](const Caso& c) { return c.caso.frecuencia_hz; })
        .def_property_readonly("m", [](const Caso& c) { return c.caso.m; }, "CT/C cuando el caso dio m; si no, None.")
        .def_property_readonly("tension_kv", [](const Caso& c) { return c.caso.tension_kv; },
                               "La tension fase-tierra en kV, o None si no se conoce.")
        .def("__reduce_ex__", [](const py::object& o, int protocolo) { return reducido(o, protocolo, "Caso"); })
        .def(py::pickle([](const Caso& c) { return estado_de_caso(c); },
                        [](const py::tuple& t) { return caso_de_estado(t); }))
        .def("_repr_html_", &como_html)
        .def("__repr__", [](const Caso& c) {
            return "<plovek.Caso " + py::repr(py::str(c.caso.titulo)).cast<std::string>() + ": " +
                   (c.caso.sin_aisladores() ? std::string("sin aisladores") : std::to_string(c.caso.aisladores()) + (c.caso.aisladores() == 1 ? " aislador" : " aisladores")) +
                   ">";
        });

    m.def("leer", &leer, py::arg("ruta"),
          "Lee un caso: un archivo .toml o un archivo de datos de plovek. El titulo es el que da\n"
          "plovek-estudio. Un archivo que no puede leerse lanza OSError; un caso rechazado,\n"
          "ValueError con el archivo, la linea y la clave.");
}

}  // namespace modulo
