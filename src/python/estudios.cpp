// The module's studies of one case: each computed with the interpreter free.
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
#include <thread>
#include <variant>
#include <string>
#include <utility>
#include <vector>

#include "cadena/parada.h"
#include "estudios/estudio.h"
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
    const bool larga = std::holds_alternative<estudios::AnilloParcial>(estudio) || std::holds_alternative<estudios::Ajuste>(estudio);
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

bool es_entero(py::handle v) {
    return !PyBool_Check(v.ptr()) && !PyFloat_Check(v.ptr()) && !py::isinstance<py::array>(v) && PyIndex_Check(v.ptr());
}

// v as the integer argument `que` of `funcion`: an integer (a float is not), within int.
int entero(py::handle v, const std::string& funcion, const std::string& que) {
    if (!es_entero(v)) lanzar(PyExc_TypeError, funcion + ": " + que + " debe ser un entero, no " + citado(tipo_de(v)));
    int desborde = 0;
    const long long x = PyLong_AsLongLongAndOverflow(py::int_(py::reinterpret_borrow<py::object>(v)).ptr(), &desborde);
    if (desborde != 0 || x < INT_MIN || x > INT_MAX) {
        lanzar(PyExc_ValueError, funcion + ": " + que + " es demasiado grande: " + citado(py::str(v).cast<std::string>()));
    }
    return static_cast<int>(x);
}

// v as the real argument `que` of `funcion`: one number.
double real(py::handle v, const std::string& funcion, const std::string& que) {
    if (py::isinstance<py::list>(v) || py::isinstance<py::tuple>(v) || py::isinstance<py::array>(v)) {
        lanzar(PyExc_TypeError, funcion + ": " + que + " debe ser un numero, no " + citado(tipo_de(v)));
    }
    return numeros(v, funcion + ": " + que).front();
}

Resultado resolver(const py::object& c) { return estudiar(caso_de(c, "resolver").completo(), estudios::Sencillo{}, "resolver"); }

Resultado anillo(const py::object& c) { return estudiar(caso_de(c, "anillo").completo(), estudios::Anillo{}, "anillo"); }

Resultado anillo_parcial(const py::object& c, const py::object& K) {
    const Caso& caso = caso_de(c, "anillo_parcial");
    return estudiar(caso.completo(), estudios::AnilloParcial{entero(K, "anillo_parcial", "K")}, "anillo_parcial");
}

// fallados: one integer, or a list, tuple or integer array of them.
Resultado fallado(const py::object& c, const py::object& fallados) {
    const Caso& caso = caso_de(c, "fallado");
    std::vector<int> lista;
    const auto no_entero = [&](py::handle v) {
        lanzar(PyExc_TypeError, "fallado: fallados debe ser una lista de enteros, no " + citado(tipo_de(v)));
    };
    if (es_entero(fallados)) {
        lista.push_back(entero(fallados, "fallado", "fallados"));
    } else if (py::isinstance<py::list>(fallados) || py::isinstance<py::tuple>(fallados) || py::isinstance<py::array>(fallados)) {
        if (py::isinstance<py::array>(fallados) && py::reinterpret_borrow<py::array>(fallados).ndim() != 1) {
            lanzar(PyExc_ValueError, "fallado: fallados debe ser una lista de una dimension");
        }
        for (py::handle e : fallados) {
            if (!es_entero(e)) no_entero(e);
            lista.push_back(entero(e, "fallado", "fallados"));
        }
    } else {
        no_entero(fallados);
    }
    return estudiar(caso.completo(), estudios::Fallados{std::move(lista)}, "fallado");
}

Resultado aisladores_para(const py::object& c, const py::object& kv) {
    const Caso& caso = caso_de(c, "aisladores_para");
    return estudiar(caso.caso, estudios::AisladoresPara{real(kv, "aisladores_para", "kv")}, "aisladores_para");
}

Resultado ajustar(const py::object& c, const py::object& medidas, bool ajustar_cc, const py::object& tolerancia) {
    const Caso& caso = caso_de(c, "ajustar");
    std::vector<double> valores = numeros(medidas, "ajustar: medidas");
    const double t = real(tolerancia, "ajustar", "tolerancia");
    return estudiar(caso.completo(), estudios::Ajuste{std::move(valores), {ajustar_cc, t}}, "ajustar");
}

}  // namespace

void definir_estudios(py::module_& m) {
    m.def("resolver", &resolver, py::arg("caso"),
          "Resuelve el caso: las ecuaciones nodales de la cadena en O(n). Devuelve una Solucion:\n"
          "  titulo, aisladores    los del caso\n"
          "  caso                  el caso resuelto (con el CC del anillo cuando lo hay)\n"
          "  tension_pu            |V(k) - V(k-1)| de cada aislador k desde el 1, en pu (n valores)\n"
          "  potencial_pu          V(k) de cada union k desde tierra, en pu (n+1 valores)\n"
          "  tension_kv            la tension de cada aislador en kV; None sin tension\n"
          "  fase_grados           el angulo de cada tension respecto de U en grados; None sin fuga\n"
          "  eficiencia            1 / (n x la mayor tension de aislador), una fraccion\n"
          "  mas_solicitado        (aislador, tension_pu) del aislador con mas tension\n"
          "  menos_solicitado      (aislador, tension_pu) del aislador con menos tension\n"
          "  como_dict()           el objeto que plovek-estudio --json escribe para el caso\n"
          "y los valores que dan los otros estudios, None aqui: anillo_CC, anillo_realizable,\n"
          "eficiencia_sin_anillo (anillo), anillo_X (anillo_parcial), fallados,\n"
          "mas_solicitado_sin_fallo (fallado), ajuste (ajustar) y aisladores_para.");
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
