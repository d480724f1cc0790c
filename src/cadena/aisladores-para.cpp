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

double primero(const std::vector<double>& v) { return v.empty() ? 0.0 : v.front(); }

}  // namespace

bool uniforme(const Caso& caso) { return igual(caso.C) && igual(caso.CT) && igual(caso.CC) && igual(caso.G); }

Caso con_aisladores(const Caso& caso, int n) {
    Caso c = caso;
    const auto n1 = static_cast<std::size_t>(n), interiores = n1 - 1;
    const double C = caso.C.front();
    c.C.assign(n1, C);
    c.CT.assign(interiores, caso.m ? *caso.m * C : primero(caso.CT));
    c.CC.assign(interiores, primero(caso.CC));
    if (!caso.G.empty()) c.G.assign(n1, caso.G.front());
    return c;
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
