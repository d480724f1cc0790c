// The search for the shortest string that keeps every insulator within a voltage.
#include "cadena/aisladores-para.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "cadena/analisis.h"
#include "cadena/resolver.h"
#include "cadena/texto.h"

namespace cadena {
namespace {

bool igual(const std::vector<double>& v) {
    return std::adjacent_find(v.begin(), v.end(), std::not_equal_to<>()) == v.end();
}

// The value of a key along the string: the one given once, or the first of its array.
double valor(const std::optional<double>& unico, const std::vector<double>& v) {
    return unico ? *unico : v.empty() ? 0.0 : v.front();
}

// A voltage in kV with 3 decimals.
std::string kv_de(double x) {
    char cifras[64];
    std::snprintf(cifras, sizeof cifras, "%.3f", x);
    return cifras;
}

}  // namespace

bool uniforme(const Caso& caso) {
    const auto& u = caso.unicos;
    return (u.C || igual(caso.C)) && (u.CT || igual(caso.CT)) && (u.CC || igual(caso.CC)) && (u.G || igual(caso.G));
}

Caso con_aisladores(const Caso& caso, int n) {
    Caso c;
    con_aisladores(caso, n, c);
    return c;
}

// Subtle: the values are taken before c is written, since c may be caso itself.
void con_aisladores(const Caso& caso, int n, Caso& c) {
    const auto n1 = static_cast<std::size_t>(n), interiores = n1 - 1;
    const double C = valor(caso.unicos.C, caso.C);
    const double CT = caso.m ? *caso.m * C : valor(caso.unicos.CT, caso.CT);
    const double CC = valor(caso.unicos.CC, caso.CC);
    const bool fuga = caso.con_fuga();
    const double G = fuga ? valor(caso.unicos.G, caso.G) : 0.0;
    if (&c != &caso) {
        c.titulo = caso.titulo;
        c.unidad = caso.unidad;
        c.m = caso.m;
        c.tension_kv = caso.tension_kv;
        c.frecuencia_hz = caso.frecuencia_hz;
        c.unicos = caso.unicos;
    }
    c.C.assign(n1, C);
    c.CT.assign(interiores, CT);
    c.CC.assign(interiores, CC);
    if (fuga) {
        c.G.assign(n1, G);
    } else {
        c.G.clear();
    }
}

// The worst voltage need not fall as n grows (with capacitances to earth it tends to a limit),
// so every n is tried from 1: at most a thousand solves of at most a thousand insulators. A
// voltage equal to the limit but for rounding (220 kV over 22 insulators against 10 kV) is within.
AisladoresPara aisladores_para(const Caso& caso, double kv_max) {
    AisladoresPara a;
    std::vector<double> kv;
    kv.reserve(aisladores_para_max);
    for (int n = 1; n <= aisladores_para_max; ++n) {
        kv.push_back(analizar(resolver(con_aisladores(caso, n))).mas_solicitado.tension_pu * *caso.tension_kv);
        if (kv.back() <= kv_max * (1.0 + 1e-12)) {
            a.aisladores = n;
            break;
        }
    }
    a.kv_mejor = *std::min_element(kv.begin(), kv.end());
    const auto mejor = std::find_if(kv.begin(), kv.end(), [&](double v) { return v <= a.kv_mejor * (1.0 + 1e-12); });
    a.mejor = static_cast<int>(mejor - kv.begin()) + 1;
    return a;
}

std::optional<Defecto> comprobar_aisladores_para(const Caso& caso, double kv_max) {
    if (!(std::isfinite(kv_max) && kv_max > 0.0)) {
        return Defecto{"kv", std::nullopt, "el limite debe ser una tension mayor que 0 en kV, no " + texto_corto(kv_max),
                       Culpa::estudio};
    }
    if (!caso.tension_kv) return Defecto{"tension_kv", std::nullopt, "necesita la tension de la linea", Culpa::tension};
    if (!uniforme(caso)) {
        return Defecto{"C", std::nullopt, "necesita un unico valor de C, CT, CC y G para toda la cadena"};
    }
    const AisladoresPara a = aisladores_para(caso, kv_max);
    if (a.aisladores) return std::nullopt;
    return Defecto{"kv", std::nullopt,
                   "ninguna cadena de hasta " + std::to_string(aisladores_para_max) + " aisladores deja al mas solicitado en " +
                       texto_corto(kv_max) + " kV o menos: lo menos que se alcanza es " + kv_de(a.kv_mejor) + " kV, con " +
                       std::to_string(a.mejor) + " aisladores",
                   Culpa::estudio};
}

}  // namespace cadena
