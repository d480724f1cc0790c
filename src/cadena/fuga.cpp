// The complex solve of a string with leakage.
#include "cadena/fuga.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "cadena/complejo.h"
#include "cadena/red.h"

namespace cadena {

// After the first interchange of row k with row k+1, dl(k) holds the second entry above the
// diagonal of row k (the fill-in); it is 0 in a row that was not interchanged.
bool resolver_tridiagonal(std::vector<std::complex<double>>& dl, std::vector<std::complex<double>>& d,
                          std::vector<std::complex<double>>& du, std::vector<std::complex<double>>& b) {
    const std::size_t n = d.size();
    const auto abs1 = [](std::complex<double> z) { return std::fabs(z.real()) + std::fabs(z.imag()); };
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (abs1(d[k]) >= abs1(dl[k])) {
            if (d[k] == 0.0) return false;
            const auto mult = cociente(dl[k], d[k]);
            d[k + 1] -= mult * du[k];
            b[k + 1] -= mult * b[k];
            dl[k] = 0.0;
        } else {
            const auto mult = cociente(d[k], dl[k]);
            d[k] = dl[k];
            const auto abajo = d[k + 1];
            d[k + 1] = du[k] - mult * abajo;
            if (k + 2 < n) {
                dl[k] = du[k + 1];
                du[k + 1] = -mult * dl[k];
            } else {
                dl[k] = 0.0;
            }
            du[k] = abajo;
            std::swap(b[k], b[k + 1]);
            b[k + 1] -= mult * b[k];
        }
    }
    if (d[n - 1] == 0.0) return false;
    b[n - 1] = cociente(b[n - 1], d[n - 1]);
    if (n >= 2) b[n - 2] = cociente(b[n - 2] - du[n - 2] * b[n - 1], d[n - 2]);
    for (std::size_t k = n >= 2 ? n - 2 : 0; k-- > 0;) b[k] = cociente(b[k] - du[k] * b[k + 1] - dl[k] * b[k + 2], d[k]);
    return true;
}

// The equations are divided by j w first: a capacitance then stands as itself and a
// conductance as -j G / w, so that a string without leakage gives the real equations exactly.
// Subtle: as in the real solve, every admittance is scaled by one power of two so that the
// largest is near 1; G / w is formed from G / (2 pi) and f each brought near 1 first, so that
// neither a tiny frequency nor a huge one overflows before the scaling.
Ecuaciones<Complejo> ecuaciones_con_fuga(const Caso& caso) {
    const std::size_t n = caso.C.size();
    const int orden_f = std::ilogb(caso.frecuencia_hz);
    const double f = std::ldexp(caso.frecuencia_hz, -orden_f);
    const auto orden = [](double x) { return x > 0.0 ? std::ilogb(x) : INT_MIN / 4; };
    // G / (2 pi) as a value near 1 and its binary exponent, so that a G near the least normal
    // double keeps its digits.
    const auto G_2pi = [&](std::size_t k, int& e) { return std::frexp(caso.G[k], &e) / (2.0 * std::numbers::pi); };
    const auto orden_G = [&](std::size_t k) {
        int e = 0;
        const double g = G_2pi(k, e);
        return g > 0.0 ? std::ilogb(g) + e : INT_MIN / 4;
    };
    int mayor = INT_MIN / 4;
    for (std::size_t k = 0; k < n; ++k) mayor = std::max({mayor, orden(caso.C[k]), orden_G(k) - orden_f});
    for (std::size_t k = 0; k + 1 < n; ++k) mayor = std::max({mayor, orden(caso.CT[k]), orden(caso.CC[k])});
    for (const Acoplamiento& a : caso.acoplamientos) mayor = std::max(mayor, orden(a.valor));
    Ecuaciones<Complejo> e;
    e.exponente = -mayor;
    const auto Y = [&](std::size_t k) {
        int eg = 0;
        const double g = G_2pi(k - 1, eg);
        return Complejo(std::ldexp(caso.C[k - 1], e.exponente), -std::ldexp(g / f, eg + e.exponente - orden_f));
    };
    const std::size_t m = n - 1;
    e.d.resize(m);
    e.du.resize(m - 1);
    e.b.resize(m);
    for (std::size_t k = 1; k <= m; ++k) {
        const double CC = std::ldexp(caso.CC[k - 1], e.exponente);
        e.d[k - 1] = Y(k) + Y(k + 1) + std::ldexp(caso.CT[k - 1], e.exponente) + CC;
        e.b[k - 1] = CC;
        if (k < m) e.du[k - 1] = -Y(k + 1);
    }
    e.b[m - 1] += Y(n);
    return e;
}

std::vector<std::complex<double>> potenciales_con_fuga(const Caso& caso) {
    const std::size_t n = caso.C.size();
    std::vector<Complejo> V(n + 1, 0.0);
    V[n] = 1.0;
    if (n < 2) return V;
    Ecuaciones<Complejo> e = ecuaciones_con_fuga(caso);
    // The capacitive part of the matrix is positive definite and the conductive part positive
    // semidefinite, so x* A x is never 0: the matrix is not singular and no pivot is zero.
    if (caso.acoplamientos.empty()) {
        std::vector<Complejo> dl = e.du;
        resolver_tridiagonal(dl, e.d, e.du, e.b);
    } else {
        resolver_red(caso, e.exponente, e.d, e.du, e.b);
    }
    std::copy(e.b.begin(), e.b.end(), V.begin() + 1);
    return V;
}

}  // namespace cadena
