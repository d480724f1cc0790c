// The design of the grading ring of a string.
#include "cadena/anillo.h"

#include <algorithm>

namespace cadena {

bool Anillo::todo_realizable() const {
    return std::all_of(realizable.begin(), realizable.end(), [](bool r) { return r; });
}

Anillo disenar_anillo(const Caso& caso) {
    const std::size_t n = caso.C.size();
    Anillo a;
    a.CC.assign(n - 1, 0.0);
    a.realizable.assign(n - 1, true);
    for (std::size_t k = 1; k < n; ++k) {
        const double CC = (static_cast<double>(k) * caso.CT[k - 1] + caso.C[k - 1] - caso.C[k]) /
                          static_cast<double>(n - k);
        if (CC < 0.0) {
            a.realizable[k - 1] = false;
        } else {
            a.CC[k - 1] = CC;
        }
    }
    return a;
}

}  // namespace cadena
