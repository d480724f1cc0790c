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
#include "formatos/numeros.h"
#include "python/modulo.h"

namespace modulo {

namespace {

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

}  // namespace

void definir_barrido(py::module_& m) {
    m.def("barrido", &barrido, py::arg("caso"),
          "barrido(caso, **{NOMBRE: valores}): cada combinacion de los valores (una lista o un\n"
          "numero; el primer nombre varia mas despacio), NOMBRE uno de aisladores, m, C, CT, CC (en\n"
          "la unidad del caso), kv (fase-tierra) o kv_linea (entre fases). Se calcula en C++ en\n"
          "todos los nucleos. Devuelve un dict de arrays de\n"
          "numpy, uno por caso: eficiencia, aislador (int64, el mas solicitado), tension_pu,\n"
          "tension_kv (NaN sin tension) y uno por nombre barrido.");
}

}  // namespace modulo
