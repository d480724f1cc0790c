// The design of the grading ring of a string.
#include "cadena/anillo.h"

#include <algorithm>
#include <utility>

#include "cadena/red.h"

namespace cadena {

// Computes the capacitances to the conductor that would spread the voltage evenly, then builds the
// case with those that are not negative. A ladder uses a closed formula per joint, while a network
// gathers its couplings into one sum per joint. Joint k sits at index k - 1 throughout, and a
// joint marked unrealisable contributes 0 when the ring is applied.
bool Anillo::todo_realizable() const {
    return std::all_of(realizable.begin(), realizable.end(), [](bool r) { return r; });
}

std::optional<Defecto> comprobar_anillo(const Caso& caso) {
    if (caso.G.empty()) return std::nullopt;
    return Defecto{"G", std::nullopt, "con fuga (G) no hay anillo capacitivo que iguale un reparto resistivo"};
}

Anillo disenar_anillo(const Caso& caso) {
    const std::size_t n = caso.C.size();
    Anillo a;
    a.CC.assign(n - 1, 0.0);
    a.realizable.assign(n - 1, true);
    if (caso.red) {
        const auto inner = [&](int k) { return k > 0 && k < static_cast<int>(n); };
        for (const Acoplamiento& c : red_de(caso)) {
            // Each coupling adds opposite amounts to its two ends: value c between joints 1 and 2
            // gives -c to joint 1 and +c to joint 2. Ends 0 and n are not inner joints and have no
            // entry.
            if (inner(c.i)) a.CC[static_cast<std::size_t>(c.i - 1)] += c.valor * (c.i - c.j);
            if (inner(c.j)) a.CC[static_cast<std::size_t>(c.j - 1)] += c.valor * (c.j - c.i);
        }
        for (std::size_t k = 1; k < n; ++k) {
            a.CC[k - 1] /= static_cast<double>(n - k);
            a.realizable[k - 1] = a.CC[k - 1] >= 0.0;
        }
        return a;
    }
    for (std::size_t k = 1; k < n; ++k) {
        // For equal C, CT = 0.1, n = 4 and k = 3, this is 3 x 0.1 / 1 = 0.3.
        a.CC[k - 1] = (static_cast<double>(k) * caso.CT[k - 1] + (caso.C[k - 1] - caso.C[k])) /
                      static_cast<double>(n - k);
        a.realizable[k - 1] = a.CC[k - 1] >= 0.0;
    }
    return a;
}

Caso con_anillo(Caso caso, const Anillo& anillo) {
    if (!caso.red) return con_CC(std::move(caso), anillo.realizado());
    const int n = caso.aisladores();
    const std::vector<double> dado = anillo.realizado();
    // Node n is the conductor; the coupling is added to what the network already has there.
    for (int k = 1; k < n; ++k) acoplar(caso, k, n, dado[static_cast<std::size_t>(k - 1)]);
    return caso;
}

std::vector<double> Anillo::realizado() const {
    std::vector<double> dado(CC.size(), 0.0);
    for (std::size_t k = 0; k < CC.size(); ++k) {
        if (realizable[k]) dado[k] = CC[k];
    }
    return dado;
}

}  // namespace cadena
