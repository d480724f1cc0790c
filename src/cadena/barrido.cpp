// The values and the cases of a sweep.
#include "cadena/barrido.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "cadena/aisladores-para.h"

namespace cadena {
namespace {

struct NombreDeParametro {
    Parametro parametro;
    std::string_view nombre;
};

constexpr std::array<NombreDeParametro, 6> parametros{{
    {Parametro::aisladores, "aisladores"},
    {Parametro::m, "m"},
    {Parametro::C, "C"},
    {Parametro::CT, "CT"},
    {Parametro::CC, "CC"},
    {Parametro::kv, "kv"},
}};

double cuantos(const Rango& r) { return std::floor((r.fin - r.inicio) / r.paso + 1e-9) + 1.0; }

}  // namespace

std::optional<Parametro> parametro_de(std::string_view texto) {
    for (const auto& p : parametros) {
        if (p.nombre == texto) return p.parametro;
    }
    return std::nullopt;
}

std::string_view nombre(Parametro parametro) {
    for (const auto& p : parametros) {
        if (p.parametro == parametro) return p.nombre;
    }
    return "";
}

std::uint64_t Rango::valores() const { return static_cast<std::uint64_t>(cuantos(*this)); }

std::optional<std::string> comprobar_rango(const Rango& r) {
    if (!std::isfinite(r.inicio) || !std::isfinite(r.fin) || !std::isfinite(r.paso)) {
        return "INICIO, FIN y PASO deben ser numeros finitos";
    }
    if (r.paso == 0.0) return "el PASO no puede ser 0";
    if (cuantos(r) < 1.0) return "el PASO debe llevar de INICIO a FIN: tiene el signo contrario";
    if (cuantos(r) > static_cast<double>(casos_max)) {
        return "da mas de " + std::to_string(casos_max) + " valores";
    }
    const double primero = r.inicio, ultimo = r.valor(r.valores() - 1);
    const double menor = std::min(primero, ultimo), mayor = std::max(primero, ultimo);
    switch (r.parametro) {
    case Parametro::aisladores:
        if (r.inicio != std::floor(r.inicio) || r.paso != std::floor(r.paso)) {
            return "aisladores toma solo valores enteros";
        }
        if (menor < 1.0 || mayor > aisladores_max) {
            return "aisladores debe estar entre 1 y " + std::to_string(aisladores_max);
        }
        break;
    case Parametro::C:
        if (menor <= 0.0) return "C debe ser mayor que 0";
        break;
    case Parametro::kv:
        if (menor <= 0.0) return "kv debe ser mayor que 0";
        break;
    default:
        if (menor < 0.0) return std::string(nombre(r.parametro)) + " no puede ser negativo";
    }
    return std::nullopt;
}

std::uint64_t Barrido::casos() const {
    std::uint64_t total = 1;
    for (const Rango& r : rangos) {
        total *= r.valores();
        if (total > casos_max) return casos_max + 1;
    }
    return total;
}

void Barrido::valores(std::uint64_t i, std::span<double> valores) const {
    for (std::size_t j = rangos.size(); j-- > 0;) {
        const std::uint64_t cuantos = rangos[j].valores();
        valores[j] = rangos[j].valor(i % cuantos);
        i /= cuantos;
    }
}

std::optional<std::string> comprobar_barrido(const Barrido& barrido) {
    const auto hay = [&](Parametro p) {
        return std::count_if(barrido.rangos.begin(), barrido.rangos.end(),
                             [p](const Rango& r) { return r.parametro == p; });
    };
    for (const auto& p : parametros) {
        if (hay(p.parametro) > 1) return std::string(p.nombre) + " se barre mas de una vez";
    }
    if (hay(Parametro::m) && hay(Parametro::CT)) return "m y CT no pueden barrerse a la vez: m es CT/C";
    if (barrido.casos() > casos_max) return "da mas de " + std::to_string(casos_max) + " casos";
    return std::nullopt;
}

std::optional<std::string> comprobar_barrido(const Barrido& barrido, const Caso& caso) {
    for (const Rango& r : barrido.rangos) {
        if (r.parametro == Parametro::aisladores && !uniforme(caso)) {
            return "aisladores no puede barrerse en un caso cuyos valores cambian a lo largo de la cadena";
        }
    }
    return std::nullopt;
}

Caso caso_del_barrido(const Caso& caso, const Barrido& barrido, std::span<const double> valores) {
    Caso c;
    caso_del_barrido(caso, barrido, valores, c);
    return c;
}

void caso_del_barrido(const Caso& caso, const Barrido& barrido, std::span<const double> valores,
                      Caso& c) {
    const double f = factor(caso.unidad);
    c = caso;
    for (std::size_t j = 0; j < barrido.rangos.size(); ++j) {
        if (barrido.rangos[j].parametro == Parametro::aisladores) c = con_aisladores(c, static_cast<int>(valores[j]));
    }
    for (std::size_t j = 0; j < barrido.rangos.size(); ++j) {
        const double v = valores[j];
        switch (barrido.rangos[j].parametro) {
        case Parametro::aisladores: break;
        case Parametro::C:
            std::fill(c.C.begin(), c.C.end(), v * f);
            if (c.m) std::fill(c.CT.begin(), c.CT.end(), *c.m * v * f);
            break;
        case Parametro::m:
            c.m = v;
            for (std::size_t k = 0; k < c.CT.size(); ++k) c.CT[k] = v * c.C[k];
            break;
        case Parametro::CT:
            c.m.reset();
            std::fill(c.CT.begin(), c.CT.end(), v * f);
            break;
        case Parametro::CC: std::fill(c.CC.begin(), c.CC.end(), v * f); break;
        case Parametro::kv: c.tension_kv = v; break;
        }
    }
}

}  // namespace cadena
