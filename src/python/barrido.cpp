// The module's sweep: every combination of the values of some parameters of a case, on every
// core, into numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cadena/barrido.h"
#include "estudios/estudio.h"
#include "estudios/fichas.h"
#include "formatos/numeros.h"
#include "python/modulo.h"

namespace modulo {

namespace {

// The sweep's name, which its refusals open with.
constexpr const estudios::Ficha& ficha = estudios::ficha_de<estudios::Barrido>();
const std::string nombre_de_barrido(ficha.funcion);

// The sweep's refusal: the reason.
void comprobar(const std::optional<std::string>& defecto) {
    if (defecto) lanzar(PyExc_ValueError, nombre_de_barrido + ": " + *defecto);
}

// The threads of a sweep: those the caller names, or one per core this process may run on.
unsigned hilos_de(py::handle v) {
    if (v.is_none()) {
        const py::module_ os = py::module_::import("os");
        return py::hasattr(os, "sched_getaffinity") ? static_cast<unsigned>(py::len(os.attr("sched_getaffinity")(0))) : 0u;
    }
    if (PyBool_Check(v.ptr()) || !PyLong_Check(v.ptr())) {
        lanzar(PyExc_TypeError, nombre_de_barrido + ": hilos debe ser un entero, no " + citado(tipo_de(v)));
    }
    const long long n = v.cast<long long>();
    if (n < 1 || n > 4096) lanzar(PyExc_ValueError, nombre_de_barrido + ": hilos debe ir de 1 a 4096");
    return static_cast<unsigned>(n);
}

// Every combination of the values of each swept name (a list, an array or one number), the
// first name varying slowest, computed on every core with the interpreter free, each case
// written by its index into the arrays; per case the efficiency and the most stressed insulator,
// and the values of the combination. A Python signal (Ctrl-C) stops the workers and raises.
py::dict barrido(const py::object& objeto_caso, const py::kwargs& nombres) {
    const cadena::Caso& caso = caso_de(objeto_caso, ficha.funcion.data()).completo();
    cadena::Barrido b;
    std::vector<std::string> claves_barridas;
    unsigned hilos = hilos_de(nombres.contains("hilos") ? py::object(nombres["hilos"]) : py::object(py::none()));
    for (const auto& [clave, objeto] : nombres) {
        const std::string nombre = py::str(clave).cast<std::string>();
        if (nombre == "hilos") continue;
        const auto parametro = cadena::parametro_de(nombre);
        if (!parametro) {
            comprobar(citado(nombre) + " no puede barrerse: aisladores, m, C, CT, CC, kv o kv_linea");
        }
        std::vector<double> valores = numeros(objeto, nombre_de_barrido + ": " + nombre);
        for (const double x : valores) {
            if (auto e = cadena::comprobar_valor(*parametro, x)) comprobar(nombre + ": " + *e + ", no " + formatos::corto(x));
        }
        b.ejes.push_back({*parametro, std::move(valores)});
        claves_barridas.push_back(nombre);
    }
    comprobar(cadena::comprobar_barrido(b));
    if (auto d = estudios::comprobar(caso, estudios::Barrido{b, {}})) comprobar(d->texto);

    const auto casos = static_cast<py::ssize_t>(b.casos());
    py::array_t<double> eficiencia(casos), tension_pu(casos), tension_kv(casos);
    py::array_t<std::int64_t> aislador(casos);
    std::vector<py::array_t<double>> barridos;
    for (std::size_t j = 0; j < b.ejes.size(); ++j) barridos.emplace_back(casos);
    double *e = eficiencia.mutable_data(), *t = tension_pu.mutable_data(), *kv = tension_kv.mutable_data();
    std::int64_t* a = aislador.mutable_data();
    std::vector<double*> columnas;
    for (auto& x : barridos) columnas.push_back(x.mutable_data());
    bool completo = false;
    {
        py::gil_scoped_release libre;
        completo = cadena::barrer_por_indice<cadena::Calculado>(
            std::span(&caso, 1), b,
            [&](std::uint64_t i, std::span<const double> valores, const cadena::Calculado& r) {
                for (std::size_t j = 0; j < valores.size(); ++j) columnas[j][i] = valores[j];
                e[i] = r.analisis.eficiencia;
                a[i] = r.analisis.mas_solicitado.aislador;
                t[i] = r.analisis.mas_solicitado.tension_pu;
                kv[i] = r.caso.tension_kv ? r.analisis.mas_solicitado.tension_pu * *r.caso.tension_kv : NAN;
            },
            sin_senales, cadena::aisladores_por_trozo, hilos);
    }
    if (!completo) throw py::error_already_set();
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

}  // namespace

void definir_barrido(py::module_& m) { m.def(ficha.funcion.data(), &barrido, py::arg("caso"), ficha.doc.data()); }

}  // namespace modulo
