// The module's studies of one case: each a function made from its record, computed with the
// interpreter free.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "cadena/parada.h"
#include "estudios/estudio.h"
#include "estudios/fichas.h"
#include "python/modulo.h"

namespace modulo {

namespace {

using estudios::Resultado;

// A study of more insulators than this runs on a thread of its own, which a signal can stop;
// a shorter one ends sooner than a thread starts.
constexpr int aisladores_para_un_hilo = 5000;

// The study computed with the interpreter free. A long search runs on a thread of its own
// while this one checks the Python signals every 20 ms; when a handler raises (Ctrl-C), the
// search is asked to stop, is joined, and the handler's exception is thrown.
Resultado calcular_libre(const cadena::Caso& caso, const estudios::Estudio& estudio) {
    const bool larga = estudios::ficha_de(estudio).larga;
    py::gil_scoped_release libre;
    if (!larga || caso.aisladores() < aisladores_para_un_hilo) return estudios::calcular(caso, estudio);
    Resultado r;
    std::exception_ptr fallo;
    std::atomic<bool> parar{false};
    std::mutex mutex;
    std::condition_variable fin;
    bool listo = false, interrumpido = false;
    std::thread hilo([&] {
        cadena::parada = &parar;
        try {
            r = estudios::calcular(caso, estudio);
        } catch (const cadena::Parado&) {
        } catch (...) {
            fallo = std::current_exception();
        }
        std::lock_guard cerrojo(mutex);
        listo = true;
        fin.notify_one();
    });
    for (;;) {
        {
            std::unique_lock cerrojo(mutex);
            if (fin.wait_for(cerrojo, std::chrono::milliseconds(20), [&] { return listo; })) break;
        }
        if (!interrumpido && !sin_senales()) {
            interrumpido = true;
            parar.store(true, std::memory_order_relaxed);
        }
    }
    hilo.join();
    if (interrumpido) {
        py::gil_scoped_acquire con_interprete;
        throw py::error_already_set();
    }
    if (fallo) std::rethrow_exception(fallo);
    return r;
}

// The case computed under the study, or ValueError with the study's name and the reason; what
// the study warns of is a UserWarning.
Resultado estudiar(const cadena::Caso& caso, const estudios::Estudio& estudio, const std::string& nombre) {
    std::optional<cadena::Defecto> defecto;
    {
        py::gil_scoped_release libre;
        defecto = estudios::comprobar(caso, estudio);
    }
    if (defecto) {
        const bool sin_tension = defecto->culpa == cadena::Culpa::tension;
        lanzar(PyExc_ValueError, nombre + ": " + defecto->texto + (sin_tension ? " (tension_kv o tension_linea_kv)" : ""));
    }
    Resultado r = calcular_libre(caso, estudio);
    for (const std::string& aviso : r.avisos) {
        if (PyErr_WarnEx(PyExc_UserWarning, (nombre + ": " + aviso).c_str(), 2) != 0) throw py::error_already_set();
    }
    return r;
}

// bool is excluded because it is a subclass of int, and True would pass as 1. Arrays are excluded
// by name because their type fills the index slot whatever they hold. Numpy integer scalars pass
// through PyIndex_Check.
bool es_entero(py::handle v) {
    return !PyBool_Check(v.ptr()) && !PyFloat_Check(v.ptr()) && !py::isinstance<py::array>(v) && PyIndex_Check(v.ptr());
}

// v as the integer argument `que` of `funcion`: an integer (a float is not), within int.
int entero(py::handle v, const std::string& funcion, const std::string& que) {
    if (!es_entero(v)) lanzar(PyExc_TypeError, funcion + ": " + que + " debe ser un entero, no " + citado(tipo_de(v)));
    int desborde = 0;
    const long long x = PyLong_AsLongLongAndOverflow(py::int_(py::reinterpret_borrow<py::object>(v)).ptr(), &desborde);
    // Both tests are needed. For 2**70 the conversion returns -1, which is within int, and only
    // desborde tells; 3000000000 fits in long long and is caught by INT_MAX.
    if (desborde != 0 || x < INT_MIN || x > INT_MAX) {
        lanzar(PyExc_ValueError, funcion + ": " + que + " es demasiado grande: " + citado(py::str(v).cast<std::string>()));
    }
    return static_cast<int>(x);
}

// v as the real argument `que` of `funcion`: one number.
double real(py::handle v, const std::string& funcion, const std::string& que) {
    // Refused before numeros, which would accept a sequence, possibly an empty one; what is left
    // gives exactly one value, so front() is valid.
    if (py::isinstance<py::list>(v) || py::isinstance<py::tuple>(v) || py::isinstance<py::array>(v)) {
        lanzar(PyExc_TypeError, funcion + ": " + que + " debe ser un numero, no " + citado(tipo_de(v)));
    }
    return numeros(v, funcion + ": " + que).front();
}

// v as the argument `que` of `funcion` that lists insulators: one integer, or a list, tuple or
// integer array of them.
std::vector<int> enteros(py::handle v, const std::string& funcion, const std::string& que) {
    std::vector<int> lista;
    const auto no_entero = [&](py::handle e) {
        lanzar(PyExc_TypeError, funcion + ": " + que + " debe ser una lista de enteros, no " + citado(tipo_de(e)));
    };
    if (es_entero(v)) {
        lista.push_back(entero(v, funcion, que));
    } else if (py::isinstance<py::list>(v) || py::isinstance<py::tuple>(v) || py::isinstance<py::array>(v)) {
        if (py::isinstance<py::array>(v) && py::reinterpret_borrow<py::array>(v).ndim() != 1) {
            lanzar(PyExc_ValueError, funcion + ": " + que + " debe ser una lista de una dimension");
        }
        for (py::handle e : v) {
            if (!es_entero(e)) no_entero(e);
            lista.push_back(entero(e, funcion, que));
        }
    } else {
        no_entero(v);
    }
    return lista;
}

// The argument of one value of a study, as its Toma reads it.
estudios::Dado dado(py::handle v, const estudios::Parametro& p, const std::string& funcion) {
    const std::string que(p.palabra);
    switch (p.toma) {
    case estudios::Toma::entero: return entero(v, funcion, que);
    case estudios::Toma::enteros: return enteros(v, funcion, que);
    case estudios::Toma::kv:
    case estudios::Toma::porcentaje: return real(v, funcion, que);
    case estudios::Toma::medidas: return numeros(v, funcion + ": " + que);
    case estudios::Toma::si_no:
    case estudios::Toma::rangos: break;
    }
    return {};
}
estudios::Dado dado(bool v, const estudios::Parametro&, const std::string&) { return v; }

// The C++ type of the argument of value I of study F: a yes or no is converted by the binding.
template <std::size_t F, std::size_t I>
using Argumento = std::conditional_t<estudios::fichas[F].parametros[I].toma == estudios::Toma::si_no, bool, py::object>;

// The argument's name, and for a value after the first the study's default.
template <std::size_t F, std::size_t I>
py::arg_v con_defecto() {
    constexpr const estudios::Parametro& p = estudios::fichas[F].parametros[I];
    const estudios::Dado defecto = p.valor_de(estudios::fichas[F].nuevo());
    py::object valor = std::visit(
        [](const auto& x) -> py::object {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::vector<cadena::Eje>>) {
                return py::none();
            } else {
                return py::cast(x);
            }
        },
        defecto);
    return py::arg(p.palabra.data()) = valor;
}

template <std::size_t F, std::size_t I>
auto argumento() {
    if constexpr (I == 0) {
        return py::arg(estudios::fichas[F].parametros[I].palabra.data());
    } else {
        return con_defecto<F, I>();
    }
}

// The function of study F: the case (one without n only for a study that finds n) and the
// study's values, computed under it.
template <std::size_t F, std::size_t... I>
void definir(py::module_& m, std::index_sequence<I...>) {
    constexpr const estudios::Ficha& f = estudios::fichas[F];
    m.def(
        f.funcion.data(),
        [](const py::object& c, Argumento<F, I>... valores) {
            constexpr const estudios::Ficha& f = estudios::fichas[F];
            const std::string funcion(f.funcion);
            const Caso& caso = caso_de(c, funcion.c_str());
            estudios::Estudio e = f.nuevo();
            (f.parametros[I].poner(e, dado(valores, f.parametros[I], funcion)), ...);
            return estudiar(f.busca_aisladores ? caso.caso : caso.completo(), e, funcion);
        },
        py::arg("caso"), argumento<F, I>()..., f.doc.data());
}

// Every study's function but the sweep's (barrido.cpp).
template <std::size_t... F>
void definir_todos(py::module_& m, std::index_sequence<F...>) {
    const auto uno = [&]<std::size_t f>() {
        if constexpr (!estudios::por_rangos(estudios::fichas[f])) definir<f>(m, std::make_index_sequence<estudios::fichas[f].parametros.size()>());
    };
    (uno.template operator()<F>(), ...);
}

}  // namespace

void definir_estudios(py::module_& m) {
    definir_todos(m, std::make_index_sequence<std::size(estudios::fichas)>());
}

}  // namespace modulo
