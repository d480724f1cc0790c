// What the parts of the module plovek share: raising, arrays, the checks of arguments.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "estudios/fichas.h"
#include "python/modulo.h"

namespace modulo {

namespace {

// The study that finds n, the only one that takes a case without it.
constexpr std::string_view busca_aisladores = [] {
    // The search runs at compile time and stops at the first record flagged busca_aisladores;
    // without one it yields an empty view, which the static_assert below turns into a build error.
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.busca_aisladores) return f.funcion;
    }
    return std::string_view();
}();
static_assert(!busca_aisladores.empty(), "a case without n is for the study that finds n");

}  // namespace

const cadena::Caso& Caso::completo() const {
    // Studies that need n reach their case through here, so the missing key is reported before any
    // computation starts.
    if (caso.sin_aisladores()) {
        throw py::value_error("falta la clave aisladores (solo " + std::string(busca_aisladores) + " puede prescindir de ella)");
    }
    return caso;
}

void lanzar(PyObject* tipo, const std::string& texto) {
    // Decoding with backslashreplace cannot fail on a stray byte, so a message quoting foreign
    // bytes still raises the intended exception and not a UnicodeDecodeError.
    const py::str mensaje = py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(texto.data(), static_cast<py::ssize_t>(texto.size()), "backslashreplace"));
    // PyErr_SetObject takes its own reference to the text. The error must be set before the throw,
    // because error_already_set picks up the exception pending in the interpreter, which the
    // caller must hold.
    PyErr_SetObject(tipo, mensaje.ptr());
    throw py::error_already_set();
}

std::string legible(const std::string& bytes) {
    // A byte 0xFF comes out as the four characters \xff, so the result is valid UTF-8 whatever
    // came in; ruta_citada counts characters relying on that.
    const py::str texto = py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(bytes.data(), static_cast<py::ssize_t>(bytes.size()), "backslashreplace"));
    return texto.cast<std::string>();
}

std::string ruta_citada(const std::string& ruta) {
    constexpr std::size_t lado = 40;
    const std::string texto = legible(ruta);
    // The code points' first bytes, so that no character is cut.
    std::vector<std::size_t> inicios;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // Continuation bytes have the form 10xxxxxx and are skipped: of the two bytes C3 B1 only
        // C3 counts as a start.
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80) inicios.push_back(i);
    }
    // The limit is 40 + 3 + 40 = 83 characters, the length of a shortened path, so shortening
    // never makes a path longer: one of 84 becomes 83.
    if (inicios.size() <= 2 * lado + 3) return texto;
    return texto.substr(0, inicios[lado]) + "..." + texto.substr(inicios[inicios.size() - lado]);
}

py::array_t<double> arreglo(const std::vector<double>& valores) {
    // The array owns its memory, so Python code that writes into it does not touch the vector it
    // came from.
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

std::string citado(std::string_view texto) {
    constexpr std::size_t maximo = 60;
    if (texto.size() <= maximo) return std::string(texto);
    // The cut counts bytes: 57 and the three dots make 60. It may split a character, whose
    // leftover bytes lanzar then shows as \xNN.
    return std::string(texto.substr(0, maximo - 3)) + "...";
}

std::string html(std::string_view texto) {
    std::string s;
    s.reserve(texto.size());
    // Going byte by byte is enough, since every byte of a multibyte UTF-8 character is above 0x7F
    // and matches none of the cases.
    for (const char ch : texto) {
        switch (ch) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        default: s += ch;
        }
    }
    return s;
}

std::string tipo_de(py::handle v) { return py::str(py::type::of(v).attr("__name__")).cast<std::string>(); }

std::vector<double> numeros(py::handle v, const std::string& que) {
    const auto varias_dimensiones = [&] {
        lanzar(PyExc_ValueError, que + " debe ser un numero o una lista de una dimension");
    };
    const auto no_numerico = [&](py::handle e) {
        lanzar(PyExc_TypeError, que + " debe ser un numero real o una lista de numeros reales, no " + citado(tipo_de(e)));
    };
    const auto es_numero = [](py::handle e) {
        // Python's bool is a subclass of int, so it has to be refused before PyLong_Check would
        // accept it.
        if (PyBool_Check(e.ptr())) return false;
        if (PyFloat_Check(e.ptr()) || PyLong_Check(e.ptr())) return true;
        // numpy's complex scalars also offer __float__, which would drop the imaginary part, so
        // they are refused before the test for that method.
        if (PyComplex_Check(e.ptr()) || py::isinstance(e, py::module_::import("numpy").attr("complexfloating"))) return false;
        return PyIndex_Check(e.ptr()) || PyObject_HasAttrString(e.ptr(), "__float__");
    };
    if (py::isinstance<py::array>(v)) {
        const auto a = py::reinterpret_borrow<py::array>(v);
        if (a.ndim() > 1) varias_dimensiones();
        const char tipo = a.dtype().kind();
        // Only signed, unsigned and floating kinds pass; arrays of booleans, complex numbers,
        // strings or objects are refused whole, without looking at their elements.
        if (tipo != 'i' && tipo != 'u' && tipo != 'f') {
            lanzar(PyExc_TypeError, que + " debe ser un numero real o una lista de numeros reales, no un array de " +
                                        citado(py::str(a.dtype()).cast<std::string>()));
        }
        // c_style makes the data contiguous, so a stepped slice such as a[::2] can be copied as
        // one pointer range; an array of zero dimensions gives one value.
        const auto d = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
        return std::vector<double>(d.data(), d.data() + d.size());
    }
    if (py::isinstance<py::list>(v) || py::isinstance<py::tuple>(v)) {
        std::vector<double> valores;
        for (py::handle e : py::reinterpret_borrow<py::iterable>(v)) {
            if (py::isinstance<py::list>(e) || py::isinstance<py::tuple>(e) || py::isinstance<py::array>(e)) {
                varias_dimensiones();
            }
            if (!es_numero(e)) no_numerico(e);
            // An integer too large for a double raises Python's OverflowError here. An empty list
            // never gets this far and returns an empty vector.
            valores.push_back(py::float_(py::reinterpret_borrow<py::object>(e)).cast<double>());
        }
        return valores;
    }
    if (!es_numero(v)) no_numerico(v);
    return {py::float_(py::reinterpret_borrow<py::object>(v)).cast<double>()};
}

const Caso& caso_de(py::handle v, const char* funcion) {
    if (!py::isinstance<Caso>(v)) {
        lanzar(PyExc_TypeError, std::string(funcion) + ": caso debe ser un plovek.Caso, no " + citado(tipo_de(v)));
    }
    // The reference points into the object v holds, so v must stay alive for as long as the caller
    // uses the case.
    return v.cast<const Caso&>();
}

bool sin_senales() {
    py::gil_scoped_acquire con_interprete;
    // Python runs signal handlers only in its main thread; called from another, this finds nothing
    // and returns true.
    return PyErr_CheckSignals() == 0;
}

}  // namespace modulo
