// The search for the shortest string that keeps every insulator within a voltage.
#include "cadena/aisladores-para.h"

#include <algorithm>

#include "cadena/analisis.h"
#include "cadena/resolver.h"

namespace cadena {
namespace {

bool igual(const std::vector<double>& v) {
    return std::adjacent_find(v.begin(), v.end(), std::not_equal_to<>()) == v.end();
}

// The value of a key along the string: the one given once, or the first of its array.
double valor(const std::optional<double>& unico, const std::vector<double>& v) {
    return unico ? *unico : v.empty() ? 0.0 : v.front();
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
    const bool fuga = !caso.G.empty();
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
std::optional<int> aisladores_para(const Caso& caso, double kv_max) {
    for (int n = 1; n <= aisladores_para_max; ++n) {
        const double peor = analizar(resolver(con_aisladores(caso, n))).mas_solicitado.tension_pu;
        if (peor * *caso.tension_kv <= kv_max * (1.0 + 1e-12)) return n;
    }
    return std::nullopt;
}

}  // namespace cadena
