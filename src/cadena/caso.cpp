// The units of a case and the check of its values.
#include "cadena/caso.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <utility>

#include "cadena/texto.h"

namespace cadena {
namespace {

// Checks the values of a case and converts them between the unit they were given in and farads.
// One constant table serves all the unit functions, which search it from the top. The check runs
// in stages and stops at the first fault: lengths and single values come first, then the
// comparison of magnitudes, which relies on those earlier stages. It reads a case as given, so it
// comes before the conversion to farads, which scales the values but leaves the unit field as it
// was.
struct NombreDeUnidad {
    Unidad unidad;
    std::string_view nombre;
    double factor;
    double inverso;  // 1 / factor, held exactly, so that a value turned back keeps its digits
};

// Each Unidad needs a row here: a unit with no row would get factor 1 and an empty name from the
// searches below, with no error.
constexpr std::array<NombreDeUnidad, 5> unidades{{
    {Unidad::pF, "pF", 1e-12, 1e12},
    {Unidad::nF, "nF", 1e-9, 1e9},
    {Unidad::uF, "uF", 1e-6, 1e6},
    {Unidad::F, "F", 1.0, 1.0},
    {Unidad::pu, "pu", 1.0, 1.0},
}};

// The fault of one value of key `clave` (element i, or none for a value given once).
std::optional<Defecto> comprobar_valor(const std::string& clave, std::optional<std::size_t> i, double v,
                                       bool cero_admitido) {
    if (!std::isfinite(v)) return Defecto{clave, i, "debe ser un numero finito"};
    if (v < 0.0 || (!cero_admitido && v == 0.0)) {
        return Defecto{clave, i,
                       std::string(cero_admitido ? "no puede ser negativo" : "debe ser mayor que 0") + ", no " +
                           texto_corto(v)};
    }
    return std::nullopt;
}

// The value given once is checked before the array it fills, so that its fault names the key.
std::optional<Defecto> comprobar_lista(const std::string& clave, const std::optional<double>& unico,
                                       const std::vector<double>& valores, std::size_t esperados,
                                       bool cero_admitido) {
    if (unico) {
        if (auto d = comprobar_valor(clave, std::nullopt, *unico, cero_admitido)) return d;
    }
    // For a string of one insulator CT and CC must be empty, yet a value given once for them has
    // still been checked above.
    if (valores.size() != esperados) {
        return Defecto{clave, std::nullopt,
                       "debe tener " + std::to_string(esperados) + " valores, no " +
                           std::to_string(valores.size())};
    }
    for (std::size_t i = 0; i < valores.size(); ++i) {
        if (auto d = comprobar_valor(clave, i, valores[i], cero_admitido)) return d;
    }
    return std::nullopt;
}

// The binary exponent of a positive value; far below every exponent for 0.
int orden(double x) { return x > 0.0 ? std::ilogb(x) : INT_MIN / 4; }

// The least value of a unit whose conversion (a product by `factor`) keeps every digit: the
// smallest power of ten at or above the least normal double over the factor, so that a message
// can name it in a few figures.
double menor_representable(double factor) {
    const int exponente = static_cast<int>(std::ceil(std::log10(std::numeric_limits<double>::min() / factor)));
    return *numero_de("1e" + std::to_string(exponente));
}

// The values of a case's insulators (C, G) and inner joints (CT, CC), in its unit, with its
// couplings beyond neighbours; `uno` when they are the values given once of a case without n,
// whose faults then name the key alone.
struct Valores {
    std::span<const double> C, CT, CC, G;
    std::span<const Acoplamiento> acoplamientos;
    bool uno = false;
};

// An insulator whose admittance (C, or G / w with leakage) lies more than `separacion` binary
// orders below the case's largest capacitance vanishes when the solve scales the case by its
// largest value: its pivot is then 0 / 0. A value above 0 so small that in farads (or
// siemens) it falls below the normal doubles loses its digits there, and the share with it.
// Precondition: every value is finite and not negative, every C above 0.
std::optional<Defecto> comprobar_escala(const Caso& caso, const Valores& v) {
    constexpr int separacion = 1000;
    const double fc = factor(caso.unidad);
    const bool fuga = !v.G.empty();
    const int orden_w = std::ilogb(caso.frecuencia_hz);
    const auto de_fuga = [&](std::size_t k) {
        return v.G[k] > 0.0 ? orden(v.G[k] * 1e-6 / (2.0 * std::numbers::pi)) - orden_w : INT_MIN / 4;
    };
    const auto elemento = [&](std::size_t k) { return v.uno ? std::nullopt : std::optional<std::size_t>(k); };
    int mayor = INT_MIN / 4;
    for (std::size_t k = 0; k < v.C.size(); ++k) {
        mayor = std::max(mayor, orden(v.C[k] * fc));
        if (fuga) mayor = std::max(mayor, de_fuga(k));
    }
    for (std::size_t k = 0; k < v.CT.size(); ++k) {
        mayor = std::max({mayor, orden(v.CT[k] * fc), orden(v.CC[k] * fc)});
    }
    for (const Acoplamiento& a : v.acoplamientos) mayor = std::max(mayor, orden(a.valor * fc));
    for (std::size_t k = 0; k < v.C.size(); ++k) {
        const int propio = std::max(orden(v.C[k] * fc), fuga ? de_fuga(k) : INT_MIN / 4);
        if (propio < mayor - separacion) {
            return Defecto{"C", v.uno ? std::optional<std::size_t>(0) : std::optional<std::size_t>(k),
                           "es demasiado pequena al lado de la mayor capacitancia del caso: la cadena no "
                           "tiene solucion finita"};
        }
    }
    const double menor = menor_representable(fc);
    const std::string unidad(nombre(caso.unidad));
    const auto pequeno = [&](const std::string& clave, std::optional<std::size_t> e, double x, bool cero,
                             double limite, const std::string& en, const std::string& u) -> std::optional<Defecto> {
        if (x == 0.0 || x >= limite) return std::nullopt;
        return Defecto{clave, e,
                       "es demasiado pequena para calcularse" + en + ": debe ser " + (cero ? "0 o " : "") +
                           "al menos " + texto_corto(limite) + " " + u + ", no " + texto_corto(x)};
    };
    const std::string en = caso.unidad == Unidad::pu ? "" : " en faradios";
    // A value given once is named by its key alone, before the arrays it fills.
    const auto& u = caso.unicos;
    if (u.C) {
        if (auto d = pequeno("C", std::nullopt, *u.C, false, menor, en, unidad)) return d;
    }
    for (const auto& [clave, unico] : {std::pair("CT", u.CT), std::pair("CC", u.CC)}) {
        if (!unico) continue;
        if (auto d = pequeno(clave, std::nullopt, *unico, true, menor, en, unidad)) return d;
    }
    for (std::size_t k = 0; k < v.C.size(); ++k) {
        if (auto d = pequeno("C", elemento(k), v.C[k], false, menor, en, unidad)) return d;
    }
    for (std::size_t k = 0; k < v.CT.size(); ++k) {
        if (auto d = pequeno("CT", elemento(k), v.CT[k], true, menor, en, unidad)) return d;
        if (auto d = pequeno("CC", elemento(k), v.CC[k], true, menor, en, unidad)) return d;
    }
    for (std::size_t e = 0; e < v.acoplamientos.size(); ++e) {
        if (auto d = pequeno("acoplamientos", e, v.acoplamientos[e].valor, true, menor, en, unidad)) return d;
    }
    if (!fuga) return std::nullopt;
    const double menor_G = menor_representable(1e-6);
    if (u.G) {
        if (auto d = pequeno("G", std::nullopt, *u.G, true, menor_G, " en siemens", "uS")) return d;
    }
    for (std::size_t k = 0; k < v.G.size(); ++k) {
        if (auto d = pequeno("G", elemento(k), v.G[k], true, menor_G, " en siemens", "uS")) return d;
    }
    return std::nullopt;
}

}  // namespace

// For couplings and failed insulators the number is the position in the list, counted from 1, not
// a joint or an insulator.
std::string quien(const Defecto& defecto) {
    if (!defecto.elemento) return defecto.clave;
    return defecto.clave + "(" + std::to_string(*defecto.elemento + 1) + ")";
}

double factor(Unidad unidad) {
    for (const auto& u : unidades) {
        if (u.unidad == unidad) return u.factor;
    }
    return 1.0;
}

// Inverse of the scaling in en_faradios: the argument must already be in farads, or per unit for
// pu.
double en_unidad(double capacitancia, Unidad unidad) {
    for (const auto& u : unidades) {
        if (u.unidad == unidad) return capacitancia * u.inverso;
    }
    return capacitancia;
}

std::string_view nombre(Unidad unidad) {
    for (const auto& u : unidades) {
        if (u.unidad == unidad) return u.nombre;
    }
    return "";
}

// The match is exact, case included: "pF" is found, "pf" is not.
std::optional<Unidad> unidad_de(std::string_view texto) {
    for (const auto& u : unidades) {
        if (u.nombre == texto) return u.unidad;
    }
    return std::nullopt;
}

std::optional<Defecto> comprobar(const Caso& caso) {
    const std::size_t n = caso.C.size();
    const bool sin_n = caso.sin_aisladores();
    if (!sin_n && (n < 1 || n > static_cast<std::size_t>(aisladores_max))) {
        return Defecto{"aisladores", std::nullopt,
                       "debe estar entre 1 y " + std::to_string(aisladores_max) +
                           ", no " + std::to_string(n)};
    }
    // The inner joints: none in the arrays of a case without n.
    const std::size_t interiores = sin_n ? 0 : n - 1;
    if (auto d = comprobar_lista("C", caso.unicos.C, caso.C, n, false)) return d;
    if (caso.m && (!std::isfinite(*caso.m) || *caso.m < 0.0)) {
        return Defecto{"m", std::nullopt,
                       std::isfinite(*caso.m) ? "no puede ser negativo, no " + texto_corto(*caso.m)
                                              : "debe ser un numero finito"};
    }
    if (auto d = comprobar_lista("CT", caso.unicos.CT, caso.CT, interiores, true)) return d;
    if (auto d = comprobar_lista("CC", caso.unicos.CC, caso.CC, interiores, true)) return d;
    if (!caso.acoplamientos.empty() && n > static_cast<std::size_t>(aisladores_max_red)) {
        return Defecto{"acoplamientos", std::nullopt,
                       "mas alla de los vecinos solo pueden darse en una cadena de a lo sumo " +
                           std::to_string(aisladores_max_red) + " aisladores, no " + std::to_string(n)};
    }
    for (std::size_t e = 0; e < caso.acoplamientos.size(); ++e) {
        const Acoplamiento& a = caso.acoplamientos[e];
        if (a.i < 1 || a.j > static_cast<int>(n) - 1 || a.j - a.i < 2) {
            return Defecto{"acoplamientos", e,
                           "une los nudos " + std::to_string(a.i) + " y " + std::to_string(a.j) +
                               ": debe unir dos nudos interiores no vecinos"};
        }
        if (auto d = comprobar_valor("acoplamientos", e, a.valor, true)) return d;
    }
    if (caso.con_fuga()) {
        if (caso.unidad == Unidad::pu) {
            return Defecto{"G", std::nullopt, "no puede darse con la unidad pu: la fuga necesita capacitancias en faradios"};
        }
        if (auto d = comprobar_lista("G", caso.unicos.G, caso.G, n, true)) return d;
    }
    if (!(std::isfinite(caso.frecuencia_hz) && caso.frecuencia_hz > 0.0)) {
        return Defecto{"frecuencia_hz", std::nullopt, "debe ser un numero mayor que 0"};
    }
    if (caso.tension_kv) {
        if (auto texto = defecto_de_tension(*caso.tension_kv)) return Defecto{"tension_kv", std::nullopt, *texto};
    }
    if (!sin_n) return comprobar_escala(caso, {caso.C, caso.CT, caso.CC, caso.G, caso.acoplamientos});
    // Every insulator and inner joint of a case without n holds the values given once.
    const auto& u = caso.unicos;
    const double C = *u.C, CT = caso.m ? *caso.m * C : u.CT.value_or(0.0), CC = u.CC.value_or(0.0);
    const std::span<const double> G = u.G ? std::span(&*u.G, 1) : std::span<const double>();
    return comprobar_escala(caso, {std::span(&C, 1), std::span(&CT, 1), std::span(&CC, 1), G, {}, true});
}

double menor_valor(Unidad unidad) { return menor_representable(factor(unidad)); }

std::optional<std::string> defecto_de_tension(double kv) {
    if (!std::isfinite(kv)) return "debe ser un numero finito";
    if (!(kv > 0.0)) return "debe ser mayor que 0 kV, no " + texto_corto(kv);
    if (kv > tension_kv_max) {
        return "debe ser a lo sumo " + texto_corto(tension_kv_max) + " kV (se da en kV, no en V), no " + texto_corto(kv);
    }
    return std::nullopt;
}

// Works on its own copy and keeps `unidad`, so that results can be shown in it. Nothing marks the
// case as converted: a second call would scale it again. The ratio m has no unit and stays as it
// is.
Caso en_faradios(Caso caso) {
    const double f = factor(caso.unidad);
    for (auto* lista : {&caso.C, &caso.CT, &caso.CC}) {
        for (double& v : *lista) v *= f;
    }
    // The values given once are scaled along with the arrays they filled, so that both stay in the
    // same unit.
    for (auto* unico : {&caso.unicos.C, &caso.unicos.CT, &caso.unicos.CC}) {
        if (*unico) **unico *= f;
    }
    for (Acoplamiento& a : caso.acoplamientos) a.valor *= f;
    // The factor for G is fixed and does not depend on the unit of the capacitances.
    for (double& g : caso.G) g *= 1e-6;
    if (caso.unicos.G) *caso.unicos.G *= 1e-6;
    return caso;
}

Caso con_CC(Caso caso, std::vector<double> CC) {
    caso.CC = std::move(CC);
    // Left in place, the old single value would contradict the new array.
    caso.unicos.CC.reset();
    return caso;
}

}  // namespace cadena
