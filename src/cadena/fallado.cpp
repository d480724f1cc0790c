// The solve of a string with short-circuited insulators, as the healthy string of fewer joints.
#include "cadena/fallado.h"

#include <algorithm>
#include <vector>

#include "cadena/red.h"

namespace cadena {

std::optional<Defecto> comprobar_fallados(const Caso& caso, std::span<const int> fallados) {
    const int n = caso.aisladores();
    std::vector<bool> visto(static_cast<std::size_t>(n) + 1, false);
    for (std::size_t i = 0; i < fallados.size(); ++i) {
        const int k = fallados[i];
        if (k < 1 || k > n) {
            return Defecto{"fallados", i,
                           "el aislador " + std::to_string(k) + " no existe: la cadena tiene los aisladores 1 a " +
                               std::to_string(n),
                           Culpa::estudio};
        }
        if (visto[static_cast<std::size_t>(k)]) {
            return Defecto{"fallados", i, "el aislador " + std::to_string(k) + " se da mas de una vez", Culpa::estudio};
        }
        visto[static_cast<std::size_t>(k)] = true;
    }
    if (!fallados.empty() && fallados.size() == static_cast<std::size_t>(n)) {
        return Defecto{"fallados", std::nullopt, "no pueden fallar todos los aisladores de la cadena", Culpa::estudio};
    }
    return std::nullopt;
}

// Joint j of the string is joint r(j) of the healthy string, r(0) = 0 and r(j) = r(j-1) + 1
// after a healthy insulator j; an inner joint that becomes earth or the conductor drops out.
Solucion resolver_con_fallados(const Caso& caso, std::span<const int> fallados) {
    if (fallados.empty()) return resolver(caso);
    const std::size_t n = caso.C.size();
    std::vector<bool> sano(n + 1, true);
    for (int k : fallados) sano[static_cast<std::size_t>(k)] = false;
    std::vector<std::size_t> r(n + 1, 0);
    for (std::size_t j = 1; j <= n; ++j) r[j] = r[j - 1] + (sano[j] ? 1 : 0);
    const std::size_t sanos = r[n];

    Caso sana;
    sana.unidad = caso.unidad;
    sana.frecuencia_hz = caso.frecuencia_hz;
    sana.CT.assign(sanos - 1, 0.0);
    sana.CC.assign(sanos - 1, 0.0);
    for (std::size_t k = 1; k <= n; ++k) {
        if (!sano[k]) continue;
        sana.C.push_back(caso.C[k - 1]);
        if (!caso.G.empty()) sana.G.push_back(caso.G[k - 1]);
    }
    for (std::size_t j = 1; j < n; ++j) {
        if (r[j] == 0 || r[j] == sanos) continue;
        sana.CT[r[j] - 1] += caso.CT[j - 1];
        sana.CC[r[j] - 1] += caso.CC[j - 1];
    }
    // A coupling beyond neighbours may join earth, the conductor or one joint to itself once
    // joints are merged.
    for (const Acoplamiento& a : caso.acoplamientos) {
        const auto i = static_cast<int>(r[static_cast<std::size_t>(a.i)]), j = static_cast<int>(r[static_cast<std::size_t>(a.j)]);
        if (i < j) acoplar(sana, i, j, a.valor);
    }
    const Solucion s = resolver(sana);

    Solucion t;
    t.potencial.resize(n + 1);
    for (std::size_t j = 0; j <= n; ++j) t.potencial[j] = s.potencial[r[j]];
    t.tension.assign(n, 0.0);
    if (!s.fase.empty()) t.fase.assign(n, 0.0);
    for (std::size_t k = 1; k <= n; ++k) {
        if (!sano[k]) continue;
        t.tension[k - 1] = s.tension[r[k] - 1];
        if (!s.fase.empty()) t.fase[k - 1] = s.fase[r[k] - 1];
    }
    return t;
}

}  // namespace cadena
