// The search for the capacitance of a partial grading ring.
#include "cadena/anillo-parcial.h"

#include <algorithm>
#include <cmath>

#include "cadena/analisis.h"
#include "cadena/parada.h"
#include "cadena/resolver.h"

namespace cadena {

std::optional<Defecto> comprobar_anillo_parcial(const Caso& caso, int K) {
    const int n = caso.aisladores();
    if (n < 2) return Defecto{"K", std::nullopt, "una cadena de un aislador no tiene nudos interiores para el anillo",
                              Culpa::estudio};
    if (K < 1 || K > n - 1) {
        return Defecto{"K", std::nullopt,
                       "K debe estar entre 1 y " + std::to_string(n - 1) + " (los nudos interiores), no " + std::to_string(K),
                       Culpa::estudio};
    }
    return std::nullopt;
}

Caso con_anillo_parcial(Caso caso, int K, double X) {
    const std::size_t n = caso.C.size();
    for (std::size_t k = n - static_cast<std::size_t>(K); k < n; ++k) caso.CC[k - 1] += X;
    return caso;
}

AnilloParcial disenar_anillo_parcial(const Caso& caso, int K) {
    const int n = caso.aisladores();
    const auto peor = [&](double X) {
        comprobar_parada();
        return analizar(resolver(con_anillo_parcial(caso, K, X))).mas_solicitado;
    };

    double X_max = *std::max_element(caso.C.begin(), caso.C.end());
    for (int i = 0; i < 200 && peor(X_max).aislador > n - K; ++i) X_max *= 2.0;
    X_max *= 2.0;

    constexpr int pasos = 100;
    const AnilloParcial sin_anillo{0.0, peor(0.0).tension_pu};
    AnilloParcial mejor = sin_anillo;
    int i_mejor = 0;
    for (int i = 1; i <= pasos; ++i) {
        const double X = X_max * i / pasos, v = peor(X).tension_pu;
        if (v < mejor.peor) mejor = {X, v}, i_mejor = i;
    }

    const double razon = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = X_max * std::max(0, i_mejor - 1) / pasos, b = X_max * std::min(pasos, i_mejor + 1) / pasos;
    double x1 = b - razon * (b - a), x2 = a + razon * (b - a);
    double v1 = peor(x1).tension_pu, v2 = peor(x2).tension_pu;
    while (b - a > tolerancia_anillo_parcial * std::max(0.5 * (a + b), 1e-6 * X_max)) {
        if (v1 <= v2) {
            b = x2, x2 = x1, v2 = v1;
            x1 = b - razon * (b - a);
            v1 = peor(x1).tension_pu;
        } else {
            a = x1, x1 = x2, v1 = v2;
            x2 = a + razon * (b - a);
            v2 = peor(x2).tension_pu;
        }
    }
    const double X = 0.5 * (a + b), v = peor(X).tension_pu;
    if (v <= mejor.peor) mejor = {X, v};
    // Subtle: where no X helps, the search still ends on a rounding-level X just above 0.
    if (mejor.peor >= sin_anillo.peor * (1.0 - 1e-12)) return sin_anillo;
    return mejor;
}

}  // namespace cadena
